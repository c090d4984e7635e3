#pragma once

#include <QStringList>
#include <QTextStream>

namespace calvetra::admin {

// Exit codes of every command.
enum Exit { Done = 0, Refused = 1, Usage = 2 };

// Runs the tool with its arguments (without the program name); writes to out and err.
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);

} // namespace calvetra::admin
