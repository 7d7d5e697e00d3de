#include "output/print_support.h"

#include "output/report/report_engine.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "records/connection.h"
#include "records/record_store.h"
#include "tables/documents.h"
#include "tables/report_info.h"

namespace Printing {

std::shared_ptr<ReportEngine> engineWithTemplate(const QString &file)
{
    auto engine = std::make_shared<ReportEngine>();
    engine->loadTemplate(Paths::inProgramFolder(QStringLiteral("report/") + file));
    return engine;
}

std::optional<Document> readDocument(const QString &number)
{
    if (number.isEmpty()) {
        services().inform(QStringLiteral("当前没有数据被选择，请先选择数据！"));
        return std::nullopt;
    }
    Connection db;
    RecordStore::connect(db);
    std::optional<Document> found = Documents::find(db, number);
    if (!found)
        services().inform(QStringLiteral("登记号为“%1”的文件已不存在（可能已被删除），无法打印。").arg(number));
    return found;
}

QString sheetTitle()
{
    Connection db;
    RecordStore::connect(db);
    return ReportInfo::read(db).title;
}

void reportProblems(ReportEngine &engine)
{
    const QStringList problems = engine.problems();
    if (!problems.isEmpty())
        services().inform(QStringLiteral("打印时发现以下问题：\n") + problems.join(QLatin1Char('\n')));
}

void deliver(ReportEngine &engine, bool preview, bool quiet)
{
    if (!engine.hasTemplate())
        return; // the missing template has been reported; there is nothing to show
    if (preview) {
        services().preview(engine);
        return;
    }
    switch (services().printDirect(engine)) {
    case PrintJob::Outcome::Printed:
        break;
    case PrintJob::Outcome::NoPrinter:
        if (!quiet)
            services().inform(QStringLiteral("没有找到可用的打印机，无法打印。请先安装打印机并设为默认打印机。"));
        break;
    case PrintJob::Outcome::Failed:
        services().inform(QStringLiteral("打印失败：“%1”没有送到打印机，请检查打印机。").arg(engine.jobName()));
        break;
    }
}

} // namespace Printing
