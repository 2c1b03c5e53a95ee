/*
 * Holds the words that explain each compiler message, one entry per code, as constant data with no
 * logic of its own. A reader takes a message's code as the index and gets the kind of message and
 * the text on when it appears. Nothing in an entry repeats its code, so position alone ties a text
 * to its message. The texts are user documentation with Markdown backticks around code, and they
 * describe behaviour that lives in the compiler, so a change there has to be carried over here by
 * hand.
 */
#include "tools/common/message_uses.h"

namespace zolc::tools {

// The order is the numbering: the first entry is code 0, and inserting or removing one in the
// middle shifts the texts of all later codes. That is why codes that are never issued keep an
// entry of kind NotIssued. Some texts also name other messages by number, so they depend on the
// same order: entry 1 speaks of 24 and 0, entry 30 of 27. More entries than MessageCount do not
// compile, but fewer do: the rest would be filled with kind Error, the enumerator of value 0, and
// an empty text. The extern declaration in the header gives this const array external linkage, and
// the views point at literals, which last for the whole run.
const std::array<MessageUse, MessageCount> messageUses = {{
    {MessageKind::Error, "After a pass that reported an error, as the last message: the compile stops, "
                         "pass 2 does not run after a failed pass 1, and no program file is written. "
                         "Also when the source could not be read to its end, or pass 2 read other "
                         "bytes than pass 1 (the source was rewritten during the compile)."},
    {MessageKind::Error, "Memory ran out. The text names the work: `SCRIPT BUFFER` (the code), "
                         "`FILE READ BUFFER` (the source's lines), `VARIABLE DECLARATION` (a variable, the "
                         "hidden constant of a literal, array bounds; also for a 32768th variable or an "
                         "array of more than 32767 elements), `LABEL DEFINITION`, `CONVERTING EXPRESSION`, "
                         "`BLOCK CONTROL STATEMENT` (an IF, WHILE or FOR block and its end), `STATEMENT "
                         "ARGUMENTS` (a statement's argument list), `PROGRAM FILE` (the program file's bytes; "
                         "message 24 follows), `SOURCE NAME` (the source's name, before or after the "
                         "compile). When memory runs out the pass ends at once: message 0 follows (for "
                         "`SCRIPT BUFFER` and `SOURCE NAME` nothing does), no further line is compiled and "
                         "no program file is written."},
    {MessageKind::NotIssued, "Never issued by the compiler."},
    {MessageKind::Error, "A line holds an odd number of double quotes: a string is not closed. The line "
                         "is not compiled."},
    {MessageKind::Error, "A line holds more `(` than `)`, or a function call or a `(` in an "
                         "expression is never closed."},
    {MessageKind::Error, "A line holds more `)` than `(`, or an expression closes a parenthesis that "
                         "was never opened."},
    {MessageKind::Error, "A label line or a GOTO or GOSUB target that is not a valid name (`:1START`, "
                         "`:A-B`, `:TRUE`, a GOTO with nothing after it)."},
    {MessageKind::Error, "A label is defined a second time (names that agree in their first 32 "
                         "characters are the same name). The first definition stands."},
    {MessageKind::NotIssued, "Never issued by the compiler."},
    {MessageKind::NotIssued, "Never issued by the compiler."},
    {MessageKind::Header, "The header line of every error that has a line number; the message follows "
                          "on the next line."},
    {MessageKind::Error, "An assignment target, a variable argument of a statement or a declared name "
                         "that is not a valid name (`INC TRUE`, `INPUT \"Name\", 1`, `LET` alone, "
                         "`INTEGER 1X`)."},
    {MessageKind::Error, "A name is declared a second time, with any type."},
    {MessageKind::NotIssued, "Never issued by the compiler."},
    {MessageKind::Error, "The compiled code does not fit into 32766 bytes. Given once, without a line "
                         "number; no further line is read."},
    {MessageKind::Error, "Too few arguments. The text is name:needed:given: a statement "
                         "(`BROADCAST:3:1`), a function (`LEFT:2:1`), array subscripts (`ARRAY:2:1`), "
                         "or empty bounds in a declaration (`ARRAY:1:0`)."},
    {MessageKind::Error, "A variable that is not declared, or not yet: declarations count from the "
                         "line where they stand. A misspelt keyword reads as an assignment and ends "
                         "here too (`PRNT X` looks for the variable `PRNTX`)."},
    {MessageKind::Error, "An expression is empty: an assignment without `=` or with nothing after it, "
                         "an argument left empty by a trailing comma."},
    {MessageKind::Error, "IF or WHILE is not followed by a parenthesised condition (`IF A THEN`)."},
    {MessageKind::Error, "The condition of IF or WHILE has no closing parenthesis, is empty, or holds "
                         "a comma outside inner parentheses (`IF () THEN`, `IF (A,B) THEN`)."},
    {MessageKind::Error, "In pass 2: a GOTO or GOSUB names a label that no line defines."},
    {MessageKind::Error, "Something in an expression is neither a variable, a literal, a constant nor "
                         "a function, or an operator stands where an operand belongs (`A+*B`, `12B`)."},
    {MessageKind::Error, "A label line with nothing after the `:`."},
    {MessageKind::Error, "A declaration without names, or with an empty name in its list "
                         "(`INTEGER`, `INTEGER A,`)."},
    {MessageKind::Error, "The program file could not be written (no permission, disk full, a read-only "
                         "program file), or the program would fail the checks of `zoxdump --check` (then "
                         "standard error names the offset and the problem). The text shows the source "
                         "name in upper case. An older program file is left as it was."},
    {MessageKind::NotIssued, "Never issued by the compiler."},
    {MessageKind::Warning, "Too many arguments: a statement with a fixed count (`BEEP:0:1`), a function "
                           "(`DATE:0:1`), array subscripts (`ARRAY:2:3`) or more than three bounds "
                           "(`ARRAY:3:4`). Surplus statement arguments, subscripts and bounds are "
                           "ignored; surplus function arguments are compiled. Given in pass 1 only."},
    {MessageKind::Error, "An array bound that is not a valid constant expression: an operator without "
                         "two operands (`-5`), division by zero, an unclosed `(`, a result of 65536 or "
                         "more, a number above 2147483647."},
    {MessageKind::NotIssued, "Never issued by the compiler."},
    {MessageKind::Error, "An expression ends with an operator (`A+`); also after another error that "
                         "left an operand missing at the end."},
    {MessageKind::Error, "An array bound holds a character other than the digits and `+ - * / % ( )`: "
                         "a blank, a letter, a constant name. Message 27 follows."},
    {MessageKind::NotIssued, "Never issued by the compiler."},
    {MessageKind::NotIssued, "Never issued by the compiler."},
    {MessageKind::Error, "A declared name is exactly a predefined constant name (`INTEGER TRUE,X`)."},
    {MessageKind::Error, "At the end of a pass, once for every IF, WHILE or FOR block left open, at the "
                         "line that opened it, innermost first."},
    {MessageKind::Error, "A block end with no block open: ELSE, ELSEIF or ENDIF without an open IF, "
                         "ENDWHILE or NEXT without any open block."},
    {MessageKind::Error, "A block end that does not fit the innermost open block. The text names the "
                         "open block and the end statement: `IF-ENDWHILE`, `FOR-ENDIF`, `WHILE-NEXT`."},
    {MessageKind::Error, "Two operands with no operator between them (`(A)B`, `LEN(A)B`)."},
    {MessageKind::Header, "The header line of every warning that has a line number; the message follows "
                          "on the next line."},
}};

}  // namespace zolc::tools
