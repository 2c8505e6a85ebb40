#pragma once

#include <QString>

class QWidget;

// The three modal boxes of the program. Every text is shown as plain text.

// A validation message: the text, one "OK" button, no icon, the application
// title as caption, centred on the screen.
void ShowMessage(const QString &text);

// The standard error box: the text by the full-stop rule, the stop icon, one
// OK button, the application title as caption.
void ShowErrorBox(const QString &message);

// The Exit question: Yes or No, Yes the default; only a button answers it.
bool AskExit(QWidget *owner);
