// A tab page of the main window: keeps its view tab alive for as long as the
// page exists.
#pragma once

#include <qvl/helpers/Ref.h>

#include <QWidget>

class QModelKeeperWidget : public QWidget {
public:
    QModelKeeperWidget(QWidget* parent, qvl::IObject* model) : QWidget(parent), m_model(model) {}
    qvl::Ref<qvl::IObject> GetModel() const { return m_model; }

private:
    qvl::Ref<qvl::IObject> m_model;
};
