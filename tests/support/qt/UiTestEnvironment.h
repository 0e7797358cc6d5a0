#pragma once

#include "mail/MailSession.h"
#include "settings/SettingsStore.h"
#include "tests/support/qt/FakeUiServices.h"
#include "ui/AppContext.h"

#include <QString>
#include <QTemporaryDir>

namespace quarvel::test {

// A main program's surroundings in a temporary folder: its own settings
// file and key, program folder and user data folder, and a scripted desktop.
class UiTestEnvironment
{
    QTemporaryDir m_root; // first: the members below live inside it

public:
    UiTestEnvironment();

    QString path(const QString& name) const { return m_root.filePath(name); }
    QString settingsFile() const { return path(QStringLiteral("config/Quarvel.ini")); }
    QString keyFile() const { return path(QStringLiteral("data/password.key")); }

    FakeUiServices services;
    settings::SettingsStore settings;
    // Short limits: a test server that falls silent fails a test quickly.
    mail::MailSession mailSession{mail::MailLimits{10, 10, 10}};
    ui::AppContext context;
};

// Numbers in the tests are written with the US grouping ("10,000").
void useUsLocale();

} // namespace quarvel::test
