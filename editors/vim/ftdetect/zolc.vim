" zolc scripts: *.zos in any letter case (menu.zos, MENU.ZOS, Menu.Zos).
autocmd BufRead,BufNewFile *.[zZ][oO][sS] setfiletype zolc
