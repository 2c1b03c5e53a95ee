" Vim filetype plugin for zolc scripts: comments, and :make through zolc-gnu.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

setlocal commentstring='\ %s
setlocal comments=:',:;
compiler zolc

let b:undo_ftplugin = 'setlocal commentstring< comments< makeprg< errorformat<'
