" Checks the Vim files in Vim itself: filetype detection by name, the syntax
" group of named pieces of text, and the filetype plugin's settings.
"
"   vim -Nu NONE -i NONE -n -es --cmd 'set rtp^=editors/vim' -S vim_test.vim
"
" Prints each failure and a summary; exits 1 (cquit) when something failed.
filetype plugin on
syntax on

let s:failures = []
let s:directory = tempname()
call mkdir(s:directory, 'p')

" Filetype detection: *.zos in any letter case, nothing else.
for [s:name, s:expected] in [['menu.zos', 'zolc'], ['MENU.ZOS', 'zolc'], ['Menu.Zos', 'zolc'],
      \ ['menu.zOS', 'zolc'], ['MENU.ZOX', ''], ['menu.zos.txt', 'text'], ['zos', '']]
  execute 'silent edit ' . fnameescape(s:directory . '/' . s:name)
  if &filetype !=# s:expected
    call add(s:failures, 'filetype of ' . s:name . ' is "' . &filetype . '", expected "' . s:expected . '"')
  endif
  silent bwipeout!
endfor

" [line, text in it, syntax group at each of its characters ('' for none)]
let s:cases = [
      \ ["' a comment", "' a comment", 'zolcComment'],
      \ ['PRINTLN "Hi" ; said hello', '; said hello', 'zolcComment'],
      \ ["PRINTLN \"it's ; not\"", "it's ; not", 'zolcString'],
      \ ['PRINTLN "Hi @X1F there"', 'PRINTLN', 'zolcStatement'],
      \ ['PRINTLN "Hi @X1F there"', 'Hi ', 'zolcString'],
      \ ['PRINTLN "Hi @X1F there"', '@X1F', 'zolcStringColour'],
      \ ['PRINTLN "@x1f"', '@x1f', 'zolcString'],
      \ ['println "lower case"', 'println', 'zolcStatement'],
      \ ['PRINTX = 1', 'PRINTX', ''],
      \ [':MENU', ':MENU', 'zolcLabel'],
      \ ['GOTO MENU', 'GOTO', 'zolcJump'],
      \ ['GOTO MENU', 'MENU', 'zolcLabelName'],
      \ ['IF (X) GOSUB REPORT', 'REPORT', 'zolcLabelName'],
      \ ['IF (X) THEN', 'IF', 'zolcConditional'],
      \ ['IF (X) THEN', 'THEN', 'zolcConditional'],
      \ ['END IF', 'END IF', 'zolcConditional'],
      \ ['ENDIF', 'ENDIF', 'zolcConditional'],
      \ ['WHILE (X) DO', 'WHILE', 'zolcRepeat'],
      \ ['FOR I = 1 TO 10 STEP 2', 'FOR', 'zolcRepeat'],
      \ ['FOR I = 1 TO 10 STEP 2', 'STEP', 'zolcRepeat'],
      \ ['FOR I = 1 TO 10 STEP 2', '10', 'zolcNumber'],
      \ ['INTEGER I', 'INTEGER', 'zolcType'],
      \ ['X = LEN(S)', 'LEN', 'zolcFunction'],
      \ ['X = LENGTH', 'LENGTH', ''],
      \ ['NEWLINE', 'NEWLINE', 'zolcStatement'],
      \ ['PRINT "A", NEWLINE', 'NEWLINE', 'zolcConstant'],
      \ ['X = TRUE', 'TRUE', 'zolcConstant'],
      \ ['X = 1010B', '1010B', 'zolcNumber'],
      \ ['X = 0FFH', '0FFH', 'zolcNumber'],
      \ ['X = FFH', 'FFH', ''],
      \ ['M = $12.50', '$12.50', 'zolcNumber'],
      \ ['COLOR @X1F', '@X1F', 'zolcColour'],
      \ ]

execute 'silent edit ' . fnameescape(s:directory . '/CASES.ZOS')
call setline(1, map(copy(s:cases), 'v:val[0]'))
syntax sync fromstart
for s:index in range(len(s:cases))
  let [s:line, s:text, s:group] = s:cases[s:index]
  let s:start = stridx(s:line, s:text)
  if s:start < 0
    call add(s:failures, 'case "' . s:line . '": no "' . s:text . '" in it')
    continue
  endif
  for s:column in range(s:start + 1, s:start + len(s:text))
    let s:found = synIDattr(synID(s:index + 1, s:column, 1), 'name')
    if s:found !=# s:group
      call add(s:failures, '"' . s:line . '": "' . s:text . '" at column ' . s:column . ' is "' . s:found
            \ . '", expected "' . s:group . '"')
      break
    endif
  endfor
endfor

" The filetype plugin: comments, and :make through zolc-gnu.
if &l:commentstring !=# "'\ %s" && &l:commentstring !=# "' %s"
  call add(s:failures, 'commentstring is "' . &l:commentstring . '"')
endif
if &l:makeprg !~# '^zolc-gnu\>'
  call add(s:failures, 'makeprg is "' . &l:makeprg . '"')
endif

call writefile(s:failures + [len(s:cases) . ' syntax cases, ' . len(s:failures) . ' failed'], '/dev/stdout')
call delete(s:directory, 'rf')
if empty(s:failures)
  qall!
endif
cquit
