// Numbers that a user types into the fields of the panels and dialogs. The
// point and the user's own decimal separator (the comma of a de_DE desktop)
// both read as the decimal separator; a group separator is never taken, so
// that "1.540" or "1,540" is never 1540; and a field shows its number the C
// way, with a point, as the program shows every other number.
#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QString>
#include <QValidator>

namespace QtUtils {

// `text` with the user's decimal separator written as a point.
QString WithDecimalPoint(QString text);

// The number that a field's text writes, spaces around it ignored and an
// exponent allowed, read as QString::toDouble reads it once the user's
// decimal separator is a point: 0 with *ok false for text that is no number
// so written, an infinity with *ok false for one past the range of a double.
double ReadTypedNumber(const QString& text, bool* ok = nullptr);

// How far the text typed into a spin box (without its prefix and suffix) is
// a number of at most `decimals` decimals within [minimum, maximum], the
// user's decimal separator written as a point in place; *value is the number
// when the text is Acceptable. A separator that makes no such number of the
// text (any separator where there are no decimals, a group separator, a
// second point) leaves it Intermediate: it stays on show and the field keeps
// the number it held, where refusing the key would join the digits around
// the separator into another number.
QValidator::State CheckTypedNumber(QString& text, int decimals, double minimum, double maximum,
                                   double* value = nullptr);

// An integer spin box that reads and shows its numbers by that rule.
class TypedSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
};

// A spin box of decimals that reads and shows its numbers by that rule.
class TypedDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    using QDoubleSpinBox::QDoubleSpinBox;

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    double valueFromText(const QString& text) const override;
    QString textFromValue(double value) const override;
};

// The rule in front of the validator of an integer spin box of Qt Quick
// Controls, which reads the user's group separator into its numbers: a text
// with a separator stays on show and is no number, the user's decimal
// separator written as a point; any other text goes to the box's own
// validator, which keeps the box's value. A child of that validator.
class TypedIntegerValidator : public QValidator {
    Q_OBJECT
public:
    explicit TypedIntegerValidator(QValidator* own);

    State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

private:
    QValidator* m_own;
};

// Puts every integer spin box of Qt Quick Controls below `root` (a text
// input whose validator holds a spin box's value with no decimals) behind a
// TypedIntegerValidator; the number of boxes so changed.
int TakeTypedIntegers(QObject* root);

}  // namespace QtUtils
