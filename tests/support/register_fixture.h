#pragma once
// A small register with documents in every state and their hand-overs, written
// through the program's own recordsets.
#include <QDateTime>
#include <QString>
#include <QStringList>

class Connection;

struct FixtureDocument {
    QString number;    // 登记号
    QString state;     // 处理状态; empty leaves it null
    QString arrived;   // 来文时间 "yyyy-MM-dd", empty for the empty date
    QString unit;
    QString reference; // 来文字号
    QString title;
    int copies = 1;
    int pages = 1;
    QString secrecy = QStringLiteral("明电");
    QString urgency = QStringLiteral("平急");
    QString archiveNumber;
    QString archivePlace;
    QString archivedBy;
    QString archived;  // 存档时间 "yyyy-MM-dd"
};

struct FixtureHandOver {
    QString number;
    QString sequence;
    QString handedAt; // "yyyy-MM-dd hh:mm"
    QString reader;   // empty leaves 阅文人员 null
};

void addDocument(Connection &db, const FixtureDocument &d);
void addHandOver(Connection &db, const FixtureHandOver &h);

// The register the list tests use; see the .cpp for what each document shows.
void writeListFixture(Connection &db);
