" Vim compiler file
" Compiler:    zolc-gnu, which compiles like zolc and repeats each diagnostic
"              as FILE:LINE: error: MESSAGE on standard error.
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

CompilerSet makeprg=zolc-gnu\ %:S
" The GNU lines only; the console of the compile (banner, passes, the framed
" messages) is left out of the quickfix list.
CompilerSet errorformat=%f:%l:\ %trror:\ %m,
                       \%f:%l:\ %tarning:\ %m,
                       \%f:\ %trror:\ %m,
                       \%f:\ %tarning:\ %m,
                       \%-G%.%#

let &cpo = s:cpo_save
unlet s:cpo_save
