-- Run by neovim_test.sh in headless Neovim, with the set-up of the README (or
-- of zolc-lsp(1)) as init.lua, on broken.zos: the installed filetype,
-- syntax, filetype plugin and compiler files are in use, the language
-- server's diagnostics arrive, a code action chosen as a user chooses it
-- fixes one, fixing the rest clears them, signature help shows a statement's
-- form, and a duplicate label's diagnostic carries the related note of its
-- first definition. Every wait is bounded; any failure ends Neovim with status 1.
local buffer = vim.api.nvim_get_current_buf()

local function expect(what, actual, expected)
  if not vim.deep_equal(actual, expected) then
    error(what .. ': expected ' .. vim.inspect(expected) .. ', got ' .. vim.inspect(actual), 0)
  end
end

-- The diagnostics as { line, column, end column, code, severity, message }.
local function diagnostics()
  local found = {}
  for _, d in ipairs(vim.diagnostic.get(buffer)) do
    table.insert(found, { d.lnum, d.col, d.end_col, d.code, d.severity, d.message })
  end
  table.sort(found, function(a, b) return a[1] < b[1] end)
  return found
end

local function waitFor(what, expected)
  vim.wait(10000, function() return vim.deep_equal(diagnostics(), expected) end, 20)
  expect(what, diagnostics(), expected)
end

local function run()
  expect('filetype', vim.bo.filetype, 'zolc')
  expect('syntax', vim.b.current_syntax, 'zolc')
  expect('comment string of the filetype plugin', vim.bo.commentstring, "' %s")
  expect('compiler', vim.bo.makeprg, 'zolc-gnu --quiet %:S')
  expect('file format', vim.bo.fileformat, 'dos')
  -- Line 3 holds a lone CR, which Neovim keeps as text and the server ends a
  -- line at: from there on a diagnostic stands one line below its text.
  expect('lines', vim.api.nvim_buf_get_lines(buffer, 0, -1, false),
    { 'INTEGER TRIES', 'PRNT TRIES', 'TRIES = 1\rBEEP 1', 'PRINTLN TRIES' })
  waitFor('diagnostics of the broken script', {
    { 1, 0, 10, 'Z16', vim.diagnostic.severity.ERROR, 'Variable not found (PRNTTRIES)' },
    { 3, 0, 4, 'Z26', vim.diagnostic.severity.WARN, 'Too many arguments passed (BEEP:0:1)' },
  })
  -- :%s/\r/\r/g makes the lone CR a line end for Neovim too: the warning is on BEEP's line.
  vim.cmd([[silent %s/\r/\r/g]])
  expect('lines after splitting at the CR', vim.api.nvim_buf_get_lines(buffer, 2, 4, false), { 'TRIES = 1', 'BEEP 1' })
  -- The misspelt keyword's quick fix, picked from the list the user is shown.
  local offered = {}
  vim.ui.select = function(items, options, on_choice)
    for _, item in ipairs(items) do table.insert(offered, (options.format_item(item))) end
    for _, item in ipairs(items) do
      if item[2].title == 'Change to PRINT' then return on_choice(item) end
    end
    on_choice(nil)
  end
  vim.api.nvim_win_set_cursor(0, { 2, 0 })
  vim.lsp.buf.code_action()
  vim.wait(10000, function() return vim.api.nvim_buf_get_lines(buffer, 1, 2, false)[1] == 'PRINT TRIES' end, 20)
  expect('line after the code action (offered: ' .. table.concat(offered, ', ') .. ')',
    vim.api.nvim_buf_get_lines(buffer, 1, 2, false), { 'PRINT TRIES' })
  waitFor('diagnostics after the first fix', {
    { 3, 0, 4, 'Z26', vim.diagnostic.severity.WARN, 'Too many arguments passed (BEEP:0:1)' },
  })
  vim.api.nvim_buf_set_lines(buffer, 3, 4, false, { 'BEEP' })
  waitFor('diagnostics of the fixed script', {})

  -- Signature help as the editor shows it: a floating window with the form.
  vim.api.nvim_win_set_cursor(0, { 5, 9 })
  vim.lsp.buf.signature_help()
  local shown
  vim.wait(10000, function()
    for _, window in ipairs(vim.api.nvim_list_wins()) do
      if vim.api.nvim_win_get_config(window).relative ~= '' then
        shown = table.concat(vim.api.nvim_buf_get_lines(vim.api.nvim_win_get_buf(window), 0, -1, false), '\n')
        return true
      end
    end
  end, 20)
  if not (shown and shown:find('PRINTLN [expr [, expr ...]]', 1, true)) then
    error('signature help: expected the form of PRINTLN, got ' .. vim.inspect(shown), 0)
  end

  -- A label defined twice: the diagnostic's related note points at the first definition.
  vim.api.nvim_buf_set_lines(buffer, -1, -1, false, { ':AGAIN', ':again' })
  waitFor('diagnostics of the duplicate label', {
    { 6, 1, 6, 'Z7', vim.diagnostic.severity.ERROR, 'Label already used (AGAIN)' },
  })
  local related = vim.diagnostic.get(buffer)[1].user_data.lsp.relatedInformation
  expect('related note', { related[1].message, related[1].location.range.start },
    { 'first defined here', { line = 5, character = 1 } })
end

local ok, failure = pcall(run)
if not ok then
  io.stderr:write('neovim_test: ' .. tostring(failure) .. '\n')
  vim.cmd('cquit 1')
end
vim.cmd('qa!')
