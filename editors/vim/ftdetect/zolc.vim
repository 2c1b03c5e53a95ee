" zolc scripts: *.zos, in either letter case.
autocmd BufRead,BufNewFile *.zos,*.ZOS setfiletype zolc
