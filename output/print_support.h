#pragma once
// What the three printed forms share: the template of the program folder in a fresh
// engine, the document's row, one message for whatever could not be loaded, and the
// hand-over of the pages to the preview or the printer.
#include "tables/documents.h"

#include <QString>
#include <memory>
#include <optional>

class ReportEngine;

namespace Printing {

// A fresh engine with program folder + "/report/" + file loaded.
std::shared_ptr<ReportEngine> engineWithTemplate(const QString &file);

// Reads the document's row; when there is none, says so and returns nothing.
std::optional<Document> readDocument(const QString &number);

// 处理笺标题 of the first row of 报表信息.
QString sheetTitle();

// Shows, in one message, what the engine could not load; nothing when all is well.
void reportProblems(ReportEngine &engine);

// Shows the modal preview, or prints to the default printer without a dialog; a
// machine without a printer is told so unless `quiet`.
void deliver(ReportEngine &engine, bool preview, bool quiet);

} // namespace Printing
