" :compiler kro — :make translates the current file with zintu2 --check and
" the quickfix list holds its error, with the message number, file and line.
if exists('current_compiler')
  finish
endif
let current_compiler = 'kro'
let &l:makeprg = 'zintu2 --check %:S'
let &l:errorformat = '%E%n: %m,%Z%.%#Error near: File "%f"\, Line Number %l,%-G%.%#'
