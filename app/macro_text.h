#pragma once
// The text of a macro: one step per line, each naming a page key, a command and an optional
// argument, and the ".qvm" files that store it as RTF.
//
// A step is written as
//     "PageDoc"+"LoadWavFile":"path";    or    "PagePlay"+"Select";
// followed by a carriage return and a line feed. Text between steps is skipped, because every step
// starts at the next double quote.
//
// A double quote or a semicolon inside a field is written with a backslash before it, so that no
// field can end its step or start another one. Backslashes are written as they are, except where
// they stand right before such an escaped character or at the end of a field: there they are
// doubled. Reading follows the same rule, so macros written without any escapes (where paths such
// as \\server\a.wav hold backslashes before ordinary characters) read back unchanged.
#include <QString>
#include <vector>

struct MacroStep {
    QString page;
    QString command;
    QString argument;
    bool operator==(const MacroStep&) const = default;
};

// Formats one step line, with its line break.
QString FormatMacroStep(const QString& page, const QString& command, const QString& argument);
// Splits a macro text into its steps, in one pass over the text. A step whose quotes do not form
// one of the two step shapes is skipped; an unterminated last step ends the text.
std::vector<MacroStep> ParseMacroText(const QString& text);

// The file filter of the macro file dialogs.
inline constexpr const char* kMacroFileFilter = "Quavelux macro files (*.qvm) |*.qvm|All Files (*.*) |*.*||";

// Reads a macro file (RTF, or plain 8-bit text up to its first zero byte). On failure returns false,
// leaves text unchanged and puts the system's reason in error.
bool ReadMacroFile(const QString& path, QString& text, QString& error);
// Writes text (up to its first zero character) as RTF through a temporary file that replaces path
// only when complete. On failure returns false, leaves any existing file as it was and puts the
// system's reason in error.
bool WriteMacroFile(const QString& path, const QString& text, QString& error);
