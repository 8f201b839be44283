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

#include <type_traits>
#include <utility>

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

// The same for the text of a spin box with its prefix and suffix, which are
// left as they are.
QValidator::State CheckTypedSpinBoxText(QString& text, const QString& prefix, const QString& suffix, int decimals,
                                        double minimum, double maximum, double* value = nullptr);

// A spin box of the toolkit, of integers (QSpinBox) or of decimals
// (QDoubleSpinBox), that reads and shows its numbers by that rule. The
// toolkit's fixup is left out: it drops the group separators, which would
// make another number of the text, where text that is no number stays none
// and the box keeps the number it held.
template <class Box>
class TypedBox : public Box {
public:
    using Box::Box;
    using Number = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<const Box&>().value())>>;

protected:
    QValidator::State validate(QString& text, int&) const override
    {
        return CheckTypedSpinBoxText(text, this->prefix(), this->suffix(), Decimals(), this->minimum(),
                                     this->maximum());
    }
    void fixup(QString&) const override {}
    Number valueFromText(const QString& text) const override
    {
        QString copy = text;
        double number = this->value();
        CheckTypedSpinBoxText(copy, this->prefix(), this->suffix(), Decimals(), this->minimum(), this->maximum(),
                              &number);
        return static_cast<Number>(number);
    }
    QString textFromValue(Number value) const override
    {
        if constexpr (std::is_integral_v<Number>)
            return QString::number(value);
        else
            return QString::number(value, 'f', this->decimals());
    }

private:
    int Decimals() const
    {
        if constexpr (std::is_integral_v<Number>)
            return 0;
        else
            return this->decimals();
    }
};

using TypedSpinBox = TypedBox<QSpinBox>;
using TypedDoubleSpinBox = TypedBox<QDoubleSpinBox>;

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
