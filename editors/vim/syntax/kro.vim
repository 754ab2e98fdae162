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
syn keyword kroFunction BLObGet BLObPut BLObSize Bound DataDimension DataType
syn keyword kroFunction Directory DynamicLink ESet FullPath GetArraySpan
syn keyword kroFunction GetStructureMembers Info Interpret PMDynamicLink
syn keyword kroFunction PMInfo PMpeek PMpoke ScreenClear ScreenCursor
syn keyword kroFunction ScreenSize SetArraySpan ShellFilterCharacter
syn keyword kroFunction ShellFilterCommand SplitFileName StructureMember
syn keyword kroFunction __errno abort abs acos asctime asin asm assert atan
syn keyword kroFunction atan2 atexit atof atoi atol bsearch byte ceil clearerr
syn keyword kroFunction clock cos cosh ctime defined difftime div exit exp
syn keyword kroFunction fabs fclose feof ferror fflush fgetc fgetpos fgets
syn keyword kroFunction float floor fmod fopen fprintf fputc fputs fread
syn keyword kroFunction freopen frexp fscanf fseek fsetpos ftell function
syn keyword kroFunction fwrite getc getch getchar getche getenv gets gmtime
syn keyword kroFunction inport integer isalnum isalpha isascii iscntrl isdigit
syn keyword kroFunction isgraph islower isprint ispunct isspace isupper
syn keyword kroFunction isxdigit kbhit labs ldexp ldiv localtime log log10 max
syn keyword kroFunction memchr memcmp memcpy memicmp memmove memset min mktime
syn keyword kroFunction modf peek perror pointer poke pow printf processlist
syn keyword kroFunction putc putchar putenv puts qsort rand remove rename
syn keyword kroFunction rewind scanf sin sinh somMethod spawn sprintf sqrt
syn keyword kroFunction srand sscanf strcat strchr strcmp strcmpi strcpy
syn keyword kroFunction strcspn strerror strftime stricmp strlen strlwr
syn keyword kroFunction strncat strncmp strncmpi strncpy strnicmp strpbrk
syn keyword kroFunction strrchr strspn strstr strtod strtok strtol strupr
syn keyword kroFunction suspend system tan tanh time tmpfile tmpnam toascii
syn keyword kroFunction tolower toupper undefine ungetc va_arg va_end va_start
syn keyword kroFunction vfprintf vfscanf vprintf vscanf vsprintf vsscanf
syn keyword kroConstant BIG_ENDIAN BIT16 BIT32 CDECL CLOCKS_PER_SEC EOF
syn keyword kroConstant EXIT_FAILURE EXIT_SUCCESS FALSE FATTR_ARCHIVE
syn keyword kroConstant FATTR_HIDDEN FATTR_NORMAL FATTR_RDONLY FATTR_SUBDIR
syn keyword kroConstant FATTR_SYSTEM FLOAT32 FLOAT64 FLOAT80 INTERP_FILE
syn keyword kroConstant INTERP_LOAD INTERP_NOINHERIT_GLOBAL
syn keyword kroConstant INTERP_NOINHERIT_LOCAL INTERP_TEXT KRO_BYTE KRO_FLOAT
syn keyword kroConstant KRO_INT KRO_STRUCT KRO_UNKNOWN NULL PASCAL P_NOWAIT
syn keyword kroConstant P_OVERLAY P_WAIT RAND_MAX SEEK_CUR SEEK_END SEEK_SET
syn keyword kroConstant STDCALL SWORD16 SWORD24 SWORD32 SWORD8 TRUE UWORD16
syn keyword kroConstant UWORD24 UWORD32 UWORD8 VERSION_MAJOR VERSION_MINOR
syn keyword kroConstant VERSION_STRING _OS2_ _SHELL_ errno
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
