#pragma once
// The register's tables and the text values the programs store in them.
#include <QString>

namespace Schema {

inline const QString kDocuments = QStringLiteral("收文登记表");
inline const QString kCirculation = QStringLiteral("传阅登记表");
inline const QString kUsers = QStringLiteral("用户信息表");
inline const QString kSenderUnits = QStringLiteral("来文单位信息表");
inline const QString kReportInfo = QStringLiteral("报表信息");

// Processing states of a document (处理状态).
inline const QString kNewlyRegistered = QStringLiteral("新登记");
inline const QString kOpinionSigned = QStringLiteral("已签拟办");
inline const QString kInCirculation = QStringLiteral("传阅中");
inline const QString kCirculationEnded = QStringLiteral("传阅结束");
inline const QString kArchived = QStringLiteral("已存档");

inline const QString kAdministrator = QStringLiteral("admin");

} // namespace Schema
