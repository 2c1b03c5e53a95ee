" Vim compiler file
" Compiler:    zolc-gnu, which compiles like zolc and reports each diagnostic
"              as FILE:LINE:COLUMN: error: MESSAGE [Z16] on standard error.
" Use:         :compiler zolc, then :make (the current file) and :cnext.

if exists('current_compiler')
  finish
endif
let current_compiler = 'zolc'

if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

" --quiet: the diagnostics only, without the compile's console.
CompilerSet makeprg=zolc-gnu\ --quiet\ %:S
" One entry per diagnostic and one per note (the first definition of a label,
" the line where an open block began). The column is a byte column, as %c
" counts. A source that cannot be read is named in the message of an entry
" without a file.
CompilerSet errorformat=zolc-gnu:\ %trror:\ %m,
                       \%f:%l:%c:\ %trror:\ %m,
                       \%f:%l:%c:\ %tarning:\ %m,
                       \%f:%l:%c:\ %tote:\ %m,
                       \%f:%l:\ %trror:\ %m,
                       \%f:%l:\ %tarning:\ %m,
                       \%f:%l:\ %tote:\ %m,
                       \%f:\ %trror:\ %m,
                       \%f:\ %tarning:\ %m,
                       \%-G%.%#

let &cpo = s:cpo_save
unlet s:cpo_save
