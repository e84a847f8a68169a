#pragma once
// Hands the measurements view the commands whose work is one of its dialogs:
// "C&olumns...", "&Change Object Colors..." and "Session Ar&ithmetic...".
void RegisterViewDialogCommands();
