" Kro source files: the .kro extension, and scripts whose #! line names zintu2.
autocmd BufNewFile,BufRead *.kro,*.KRO setfiletype kro
autocmd BufNewFile,BufRead * if !did_filetype() && getline(1) =~# '^#!.*\<zintu2\>' | setfiletype kro | endif
