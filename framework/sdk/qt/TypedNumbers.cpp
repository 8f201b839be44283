#include <qvl/utils/TypedNumbers.h>

#include <QLocale>
#include <QMetaObject>
#include <QVariant>

#include <algorithm>

namespace QtUtils {

namespace {

// A character that writes no digit of a number but may stand between its
// digits: the point, the comma, the user's separators and spaces.
bool IsSeparator(QChar c)
{
    const QLocale user;
    return c == QLatin1Char('.') || c == QLatin1Char(',') || c == user.groupSeparator() || c == user.decimalPoint() ||
           c.isSpace();
}

bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Where the number of a spin box's text starts and how long it is, the
// prefix and suffix that the text holds left out.
struct Core {
    int start = 0;
    int length = 0;
};

Core CoreOf(const QString& text, const QString& prefix, const QString& suffix)
{
    Core core;
    core.start = !prefix.isEmpty() && text.startsWith(prefix) ? prefix.size() : 0;
    const int end = !suffix.isEmpty() && text.size() - core.start >= suffix.size() && text.endsWith(suffix)
                        ? text.size() - suffix.size()
                        : text.size();
    core.length = end - core.start;
    return core;
}

}  // namespace

QString WithDecimalPoint(QString text)
{
    const QChar decimal = QLocale().decimalPoint();
    if (decimal != QLatin1Char('.'))
        text.replace(decimal, QLatin1Char('.'));
    return text;
}

double ReadTypedNumber(const QString& text, bool* ok)
{
    // QString's reading is the C locale's and takes no group separator.
    return WithDecimalPoint(text).toDouble(ok);
}

QValidator::State CheckTypedNumber(QString& text, int decimals, double minimum, double maximum, double* value)
{
    text = WithDecimalPoint(text);
    const QString core = text.trimmed();
    // Where a number is still to come, as a spin box of the toolkit takes it.
    if (maximum != minimum &&
        (core.isEmpty() || (minimum < 0 && core == QLatin1String("-")) || (maximum >= 0 && core == QLatin1String("+"))))
        return QValidator::Intermediate;
    int at = 0;
    if (at < core.size() && (core.at(at) == QLatin1Char('-') || core.at(at) == QLatin1Char('+')))
        ++at;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    bool noNumber = false;
    for (; at < core.size(); ++at) {
        const QChar c = core.at(at);
        if (IsDigit(c))
            ++(point ? fraction : digits);
        else if (c == QLatin1Char('.') && decimals > 0 && !point)
            point = true;
        else if (IsSeparator(c))
            noNumber = true;
        else
            return QValidator::Invalid;
    }
    if (noNumber)
        return QValidator::Intermediate;
    if (fraction > decimals)
        return QValidator::Invalid;
    if (digits + fraction == 0)
        return point ? QValidator::Intermediate : QValidator::Invalid;
    bool ok = false;
    const double number = core.toDouble(&ok);
    if (!ok)
        return QValidator::Invalid;
    if (number >= minimum && number <= maximum) {
        if (value != nullptr)
            *value = number;
        return QValidator::Acceptable;
    }
    // Beyond the range on the side away from zero no further digit brings
    // the number back: the key is refused, as the toolkit refuses it.
    if (maximum == minimum || (number >= 0 ? number > maximum : number < minimum))
        return QValidator::Invalid;
    return QValidator::Intermediate;
}

QValidator::State CheckTypedSpinBoxText(QString& text, const QString& prefix, const QString& suffix, int decimals,
                                        double minimum, double maximum, double* value)
{
    const Core core = CoreOf(text, prefix, suffix);
    QString number = text.mid(core.start, core.length);
    const QValidator::State state = CheckTypedNumber(number, decimals, minimum, maximum, value);
    text.replace(core.start, core.length, number);
    return state;
}

TypedIntegerValidator::TypedIntegerValidator(QValidator* own) : QValidator(own), m_own(own) {}

QValidator::State TypedIntegerValidator::validate(QString& text, int& pos) const
{
    const Core core = CoreOf(text, m_own->property("prefix").toString(), m_own->property("suffix").toString());
    const QString number = WithDecimalPoint(text.mid(core.start, core.length));
    const QString trimmed = number.trimmed();
    if (std::none_of(trimmed.begin(), trimmed.end(), IsSeparator))
        return m_own->validate(text, pos);
    text.replace(core.start, core.length, number);
    return Intermediate;
}

// The box's own validator writes the box's value again.
void TypedIntegerValidator::fixup(QString& text) const { m_own->fixup(text); }

int TakeTypedIntegers(QObject* root)
{
    if (root == nullptr)
        return 0;
    int taken = 0;
    for (QObject* input : root->findChildren<QObject*>()) {
        if (input->metaObject()->indexOfProperty("validator") < 0)
            continue;
        auto* own = qvariant_cast<QValidator*>(input->property("validator"));
        if (own == nullptr || qobject_cast<TypedIntegerValidator*>(own) != nullptr)
            continue;
        const QMetaObject* meta = own->metaObject();
        if (meta->indexOfProperty("value") < 0 || meta->indexOfProperty("decimals") < 0 ||
            own->property("decimals").toInt() != 0)
            continue;
        input->setProperty("validator", QVariant::fromValue<QValidator*>(new TypedIntegerValidator(own)));
        ++taken;
    }
    return taken;
}

}  // namespace QtUtils
