#include "register/scan_reading.h"

#include "records/scan_texts.h"
#include "records/sha256.h"
#include "register/attachments.h"
#include "register/scan_cache.h"
#include "register/scan_text/scan_text.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

namespace {

ScanTextTable::State stateOf(const ScanText::Result &r)
{
    switch (r.outcome) {
    case ScanText::Outcome::Read:
        return r.cut ? ScanTextTable::State::ReadCut : ScanTextTable::State::Read;
    case ScanText::Outcome::TooLarge:
        return ScanTextTable::State::TooLarge;
    default:
        return ScanTextTable::State::Unreadable;
    }
}

// The first of the due stored paths not passed over in this run; empty when none.
QString firstDue(Connection &db, const QSet<QString> &passedOver)
{
    for (const QString &path : ScanTexts::due(db, int(passedOver.size()) + 1))
        if (!passedOver.contains(path))
            return path;
    return {};
}

// The checksum of what is stored under `storedPath` now: what a server keeps beside the
// bytes, the file's own in the attachment folder; empty when nothing is there.
QByteArray storedChecksum(Connection &db, const QString &storedPath)
{
    if (records::ScanStore *store = db.scans()) {
        records::StoredScan scan;
        return store->find(storedPath, &scan) == records::ScanStore::Found::Yes ? scan.sha256 : QByteArray();
    }
    return Sha256::ofFile(Attachments::diskPathOf(storedPath));
}

} // namespace

ScanReading::ScanReading(QLabel *status, QObject *parent) : QObject(parent), status_(status) {}

ScanReading::~ScanReading()
{
    ending_ = true;
    ScanText::endReadings();
    worker_.wait();
}

QString ScanReading::leftText(int left) { return QStringLiteral("正在读取附件文字，还有 %1 个").arg(left); }

void ScanReading::wake()
{
    if (stopped_)
        return;
    if (worker_.running()) {
        again_ = true;
        return;
    }
    next(true);
}

void ScanReading::next(bool countOnly)
{
    again_ = false;
    const QSet<QString> passedOver = passedOver_;
    worker_.start<Step>([this, passedOver, countOnly](Connection &own) {
                            return readNext(own, passedOver, ending_, countOnly);
                        },
                        [this](std::optional<Step> step) { stepped(step); });
}

ScanReading::Step ScanReading::readNext(Connection &db, const QSet<QString> &passedOver,
                                        const std::atomic<bool> &ending, bool countOnly)
{
    Step step;
    const QString storedPath = countOnly ? QString() : firstDue(db, passedOver);
    if (!storedPath.isEmpty()) {
        // A register on a server gives its file into a folder of this reading's own.
        QTemporaryDir fetched;
        QString file = Attachments::diskPathOf(storedPath);
        if (records::ScanStore *store = db.scans()) {
            file = fetched.filePath(QStringLiteral("scan"));
            if (!fetched.isValid() || ScanCache::copyInto(*store, storedPath, file) != ScanCache::Opened::Yes)
                file.clear();
        }
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            step.passedOver = storedPath;
        } else {
            const QByteArray readFrom = Sha256::ofFile(file);
            const ScanText::Result read = ScanText::read(file);
            if (ending)
                return step; // ended by going away, not by the file: it stays due
            // A scan uploaded again while it was read keeps nothing of the one before:
            // it stays due and is read again.
            if (readFrom.isEmpty() || storedChecksum(db, storedPath) != readFrom)
                return step;
            step.noRecogniser = read.outcome == ScanText::Outcome::NoRecogniser;
            if (!step.noRecogniser) {
                ScanTexts::Reading kept{storedPath, stateOf(read), read.pages, QFileInfo(file).size(), read.text,
                                        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
                if (!ScanTexts::keep(db, kept))
                    step.passedOver = storedPath; // the register refused it now: the next start tries again
            }
        }
    }
    if (const std::optional<int> due = ScanTexts::dueCount(db))
        step.left = qMax(0, *due - int(passedOver.size()) - (step.passedOver.isEmpty() ? 0 : 1));
    return step;
}

void ScanReading::stepped(const std::optional<Step> &step)
{
    if (ending_)
        return;
    if (step && !step->passedOver.isEmpty())
        passedOver_.insert(step->passedOver);
    // Without the recognition data the rest waits for the next start; a register that
    // could not be reached, for the next wake.
    stopped_ = step && step->noRecogniser;
    const int left = step && step->left && !stopped_ ? *step->left : 0;
    show(left);
    if (!stopped_ && (left > 0 || again_))
        next();
    else
        emit idle();
}

void ScanReading::show(int left)
{
    if (status_)
        status_->setText(left > 0 ? leftText(left) : QString());
}
