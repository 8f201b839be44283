// Numbers typed into a program's fields with the keys, as a user types
// them, under the user's locale as Qt's classes take it. Tests that include
// it link Qt5::Test and Qt5::Widgets.
#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace qvltest {

// What the tables of typed numbers type into each field: with a point and
// with a comma, before three digits (which a group separator joins into
// thousands) and before fewer, and a plain integer.
inline const char* const kTypedNumbers[] = {"0.002", "0,002", "2,417", "1.517", "1,540", "12"};
constexpr int kTypedNumberCount = sizeof(kTypedNumbers) / sizeof(kTypedNumbers[0]);

// While it lives, the user's locale that Qt's classes read and write numbers
// in is `name` ("de_DE" writes a decimal comma and groups with a point, "C"
// the other way round); "" keeps the one that the run took from its
// environment. Make the fields after it.
class QtUserLocale {
public:
    explicit QtUserLocale(const char* name) : m_before(QLocale())
    {
        if (*name != '\0')
            QLocale::setDefault(QLocale(QString::fromLatin1(name)));
    }
    ~QtUserLocale() { QLocale::setDefault(m_before); }
    QtUserLocale(const QtUserLocale&) = delete;
    QtUserLocale& operator=(const QtUserLocale&) = delete;

    // Whether the locale in force writes a decimal comma.
    static bool Comma() { return QLocale().decimalPoint() == QLatin1Char(','); }

private:
    QLocale m_before;
};

// Selects what the field holds, types `text` over it and presses Return.
inline void TypeNumber(QWidget* field, const QString& text)
{
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The same into an object that takes its key events itself, such as the
// text input of a Qt Quick spin box, as the window hands them to it; one
// event after the other, without running the event loop in between, in
// which a display that other programs share could take the window's focus
// and the input's with it.
inline void TypeNumberInto(QObject* input, const QString& text)
{
    const auto key = [input](Qt::Key code, Qt::KeyboardModifiers modifiers, const QString& typed) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, code, modifiers, typed);
            QSpontaneKeyEvent::setSpontaneous(&event);
            QCoreApplication::sendEvent(input, &event);
        }
    };
    key(Qt::Key_A, Qt::ControlModifier, QString());
    for (const QChar c : text)
        key(QTest::asciiToKey(c.toLatin1()), Qt::NoModifier, QString(c));
    key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
}

}  // namespace qvltest
