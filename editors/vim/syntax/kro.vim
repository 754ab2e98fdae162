" Vim syntax for Kro, the language of zintu2. Names ignore case, as Kro's do.
" The built-in names between the BEGIN and END lines are rewritten from the
" interpreter's tables by tests/editors/check_grammars.py --update.
if exists('b:current_syntax')
  finish
endif

syntax case ignore

syn keyword kroConditional if else switch
syn keyword kroLabel case default
syn keyword kroRepeat while do for
syn keyword kroStatement break continue goto return

" Directives: #include with its <file> or "file", #define with its name.
syn match kroInclude "#\s*include\>" nextgroup=kroIncluded skipwhite
syn match kroIncluded contained "<[^>]*>\|\"[^\"]*\""
syn match kroDefine "#\s*define\>"

" Numbers as the tokenizer reads them: decimal and octal integers, hexadecimal
" after 0x, and decimal floats (a point, an exponent or both). Later matches
" win at the same place, so the longer forms come last.
syn match kroNumber "\<\d\+\>"
syn match kroFloat "\<\d\+[eE][+-]\=\d\+\>"
syn match kroFloat "\<\d\+\.\d*\%([eE][+-]\=\d\+\)\="
syn match kroFloat "\%(\k\|\.\)\@1<!\.\d\+\%([eE][+-]\=\d\+\)\="
syn match kroNumber "\<0[xX]\x\+\>"

" Text: escapes are \ooo, \x with up to two hex digits, \a \b \f \n \r \t \v
" and a backslash before any other character; backquoted text takes none. A
" literal ends on its own line.
syn match kroEscape contained "\\\%(\o\{1,3}\|[xX]\x\{0,2}\|.\)"
syn region kroString start=+"+ skip=+\\.+ end=+"+ oneline contains=kroEscape
syn region kroRawString start=+`+ end=+`+ oneline
syn region kroCharacter start=+'+ skip=+\\.+ end=+'+ oneline contains=kroEscape

" Block comments nest.
syn keyword kroTodo contained TODO FIXME XXX
syn region kroComment start="/\*" end="\*/" contains=kroComment,kroTodo
syn match kroLineComment "//.*$" contains=kroTodo
syn match kroCommentError "\*/"

" BEGIN BUILTINS
syn keyword kroFunction BLObGet BLObPut BLObSize Bound CAddress CAlloc CCall
syn keyword kroFunction CCallback CErrno CFree CHandle CPeek CPoke CString
syn keyword kroFunction DataDimension DataType Directory DynamicLink ESet
syn keyword kroFunction FullPath GetArraySpan GetStructureMembers Info
syn keyword kroFunction Interpret PMDynamicLink PMInfo PMpeek PMpoke
syn keyword kroFunction ScreenClear ScreenCursor ScreenSize SetArraySpan
syn keyword kroFunction ShellFilterCharacter ShellFilterCommand SplitFileName
syn keyword kroFunction StructureMember __errno abort abs acos asctime asin
syn keyword kroFunction asm assert atan atan2 atexit atof atoi atol bsearch
syn keyword kroFunction byte ceil clearerr clock cos cosh ctime defined
syn keyword kroFunction difftime div exit exp fabs fclose feof ferror fflush
syn keyword kroFunction fgetc fgetpos fgets float floor fmod fopen fprintf
syn keyword kroFunction fputc fputs fread freopen frexp fscanf fseek fsetpos
syn keyword kroFunction ftell function fwrite getc getch getchar getche getenv
syn keyword kroFunction gets gmtime inport integer isalnum isalpha isascii
syn keyword kroFunction iscntrl isdigit isgraph islower isprint ispunct
syn keyword kroFunction isspace isupper isxdigit kbhit labs ldexp ldiv
syn keyword kroFunction localtime log log10 max memchr memcmp memcpy memicmp
syn keyword kroFunction memmove memset min mktime modf peek perror pointer
syn keyword kroFunction poke pow printf processlist putc putchar putenv puts
syn keyword kroFunction qsort rand remove rename rewind scanf sin sinh
syn keyword kroFunction somMethod spawn sprintf sqrt srand sscanf strcat
syn keyword kroFunction strchr strcmp strcmpi strcpy strcspn strerror strftime
syn keyword kroFunction stricmp strlen strlwr strncat strncmp strncmpi strncpy
syn keyword kroFunction strnicmp strpbrk strrchr strspn strstr strtod strtok
syn keyword kroFunction strtol strupr suspend system tan tanh time tmpfile
syn keyword kroFunction tmpnam toascii tolower toupper undefine ungetc va_arg
syn keyword kroFunction va_end va_start vfprintf vfscanf vprintf vscanf
syn keyword kroFunction vsprintf vsscanf
syn keyword kroConstant BIG_ENDIAN BIT16 BIT32 CDECL CLOCKS_PER_SEC EOF
syn keyword kroConstant EXIT_FAILURE EXIT_SUCCESS FALSE FATTR_ARCHIVE
syn keyword kroConstant FATTR_HIDDEN FATTR_NORMAL FATTR_RDONLY FATTR_SUBDIR
syn keyword kroConstant FATTR_SYSTEM FLOAT32 FLOAT64 FLOAT80 INTERP_FILE
syn keyword kroConstant INTERP_LOAD INTERP_NOINHERIT_GLOBAL
syn keyword kroConstant INTERP_NOINHERIT_LOCAL INTERP_TEXT KRO_BYTE KRO_FLOAT
syn keyword kroConstant KRO_INT KRO_STRUCT KRO_UNKNOWN NULL PASCAL POINTER64
syn keyword kroConstant P_NOWAIT P_OVERLAY P_WAIT RAND_MAX SEEK_CUR SEEK_END
syn keyword kroConstant SEEK_SET STDCALL SWORD16 SWORD24 SWORD32 SWORD64
syn keyword kroConstant SWORD8 TRUE UWORD16 UWORD24 UWORD32 UWORD64 UWORD8
syn keyword kroConstant VERSION_MAJOR VERSION_MINOR VERSION_STRING _OS2_
syn keyword kroConstant _SHELL_ errno
" END BUILTINS

hi def link kroConditional Conditional
hi def link kroLabel Label
hi def link kroRepeat Repeat
hi def link kroStatement Statement
hi def link kroInclude Include
hi def link kroIncluded String
hi def link kroDefine Define
hi def link kroNumber Number
hi def link kroFloat Float
hi def link kroEscape SpecialChar
hi def link kroString String
hi def link kroRawString String
hi def link kroCharacter Character
hi def link kroTodo Todo
hi def link kroComment Comment
hi def link kroLineComment Comment
hi def link kroCommentError Error
hi def link kroFunction Function
hi def link kroConstant Constant

let b:current_syntax = 'kro'
