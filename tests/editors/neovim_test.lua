-- Run by neovim_test.sh in headless Neovim, with the set-up of the README (or
-- of zolc-lsp(1)) as init.lua, on broken.zos: the installed filetype,
-- syntax, filetype plugin and compiler files are in use, the language
-- server's diagnostics arrive, and fixing the script clears them. Every wait
-- is bounded; any failure ends Neovim with status 1.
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
  vim.api.nvim_buf_set_lines(buffer, 1, 2, false, { 'PRINTLN TRIES' })
  waitFor('diagnostics after the first fix', {
    { 3, 0, 4, 'Z26', vim.diagnostic.severity.WARN, 'Too many arguments passed (BEEP:0:1)' },
  })
  vim.api.nvim_buf_set_lines(buffer, 3, 4, false, { 'BEEP' })
  waitFor('diagnostics of the fixed script', {})
end

local ok, failure = pcall(run)
if not ok then
  io.stderr:write('neovim_test: ' .. tostring(failure) .. '\n')
  vim.cmd('cquit 1')
end
vim.cmd('qa!')
