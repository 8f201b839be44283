// A translator that marks every text of the chosen translation contexts as
// "[context]text", installed for as long as it lives: a test reads from the
// marks which context a widget's texts were translated in.
#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>

namespace shelltest {

class CContextTranslator : public QTranslator {
public:
    explicit CContextTranslator(QStringList contexts) : m_contexts(std::move(contexts))
    {
        QCoreApplication::installTranslator(this);
    }
    ~CContextTranslator() override { QCoreApplication::removeTranslator(this); }

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* text, const char*, int) const override
    {
        return m_contexts.contains(QString(context)) ? QString("[%1]%2").arg(context, text) : QString();
    }

private:
    QStringList m_contexts;
};

}  // namespace shelltest
