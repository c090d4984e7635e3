#pragma once

class QWidget;

namespace calvetra {

// Typed values are not lost unasked. A watched form remembers its values when it opens (again when
// the navigator shows it, after the screen filled its fields) and after each save; leaving it with
// other values (Escape, Alt+Left, its back arrow) asks "هل تريد الخروج دون حفظ؟" first. Search
// fields ("searchField") hold no values.
void watchForLeaving(QWidget *form);

// What the user only looks through (a search and the list it fills) is no value to save.
void holdNoValues(QWidget *widget);

// The values on screen are the saved ones now.
void markSaved(QWidget *form);

// The navigator shows the screen: a watched one remembers the values its constructors put in.
void rememberIfWatched(QWidget *screen);

// Whether the form is watched and its values differ from those remembered.
bool hasUnsavedValues(const QWidget *form);

// True when the form may be left: it is not watched, nothing changed, or the user said so.
bool confirmLeaving(QWidget *form);

} // namespace calvetra
