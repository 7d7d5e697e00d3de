// The generated register's rows, written by one set-based statement per table inside
// one transaction: a million documents take seconds, not the hours row-by-row inserts
// would. The file and the server get the same rows; only the date and number
// arithmetic differs between their dialects.
//
// Document i of n falls in year 2016 + (i-1)*10/n: ten years, each with its running
// numbers from 1 (登记号 = year + running number, five digits or more, as the program
// writes them) and its 来文时间 spread over the year in the order of the numbers.
// States take turns over the five states; sender units are 600 offices of 20 cities,
// seven documents in a row from one office; titles are Chinese, one in eight a 通知.
// Every document gets its hand-overs a day apart from its arrival. Each hand-over is
// returned a day later, except the last one of a document in circulation and the
// first one of every 97th document, which are out (the empty date) and overdue.
#include "bench/bench_register.h"

#include "records/connection.h"
#include "records/engine.h"

#include <QString>
#include <QStringList>

namespace {

const QStringList kCities = {"北京市", "上海市", "天津市", "重庆市", "广州市", "深圳市", "杭州市",
                             "南京市", "武汉市", "成都市", "西安市", "长沙市", "郑州市", "济南市",
                             "沈阳市", "昆明市", "福州市", "合肥市", "南昌市", "太原市"};
const QStringList kOffices = {"教育局", "财政局", "公安局", "民政局", "司法局", "商务局", "审计局", "统计局",
                              "体育局", "林业局", "水利局", "文旅局", "卫健委", "人社局", "住建局", "交通局",
                              "农业局", "应急局", "税务局", "医保局", "信访局", "档案局", "气象局", "地震局",
                              "粮食局", "邮政局", "科技局", "工信局", "环保局", "市场局"};
const QStringList kTopics = {"安全生产", "疫情防控", "防汛抗旱", "乡村振兴", "营商环境", "信访维稳", "节能减排",
                             "森林防火", "财务审计", "人才引进", "科技创新", "依法行政", "文明创建", "档案管理",
                             "招商引资", "城市管理", "污染防治", "教育改革", "医疗保障", "消防安全"};
const QStringList kKinds = {"通知", "通报", "请示", "报告", "意见", "批复", "决定", "公函"};
const QStringList kRoutes = {"机要送达", "普通邮寄", "传真来文", "电子公文"};
const QStringList kSecrecy = {"明电", "秘密", "机密", "内部"};
const QStringList kUrgency = {"平急", "加急", "特急"};
const QStringList kSurnames = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴",
                               "徐", "孙", "胡", "朱", "高", "林", "何", "郭", "马", "罗"};
const QStringList kGivenNames = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋"};

// The name of `names` (all of one length) that the integer expression `index` picks:
// a piece of their concatenation, which both engines cut by characters.
QString pick(const QStringList &names, const QString &index)
{
    const QString width = QString::number(names.first().size());
    return QStringLiteral("substr('") + names.join(QString()) + QStringLiteral("', 1+") + width +
           QStringLiteral("*((") + index + QStringLiteral(")%") + QString::number(names.size()) +
           QStringLiteral("), ") + width + QLatin1Char(')');
}

// What the dialects write differently, as expressions over the document's i, y (years
// after 2016), run (running number) and day (its day of arrival).
struct DocumentDialect {
    QString number, received, sent, archived;
};

const QString kDocumentColumns = QStringLiteral(
    "INSERT INTO 收文登记表 (登记号,登记人,来文时间,发文时间,来文单位,来文字号,来源途径,来文份数,来文页数,秘级,"
    "缓急程度,来文标题,来文摘要,处理状态,存档时间,存档编号,存档位置,存档人) ");

QString documentValues(const DocumentDialect &d)
{
    const QString city = pick(kCities, QStringLiteral("(i/7)%600%20"));
    const QString office = pick(kOffices, QStringLiteral("(i/7)%600/20"));
    const QString topic = pick(kTopics, QStringLiteral("(i/3)%20"));
    const QString kind = pick(kKinds, QStringLiteral("(i/2)%8"));
    const QString archived = QStringLiteral("CASE WHEN i%5=4 THEN %1 END");
    return QStringLiteral("SELECT ") + d.number + QStringLiteral(", 'admin', ") + d.received + QStringLiteral(", ") +
           d.sent + QStringLiteral(", ") + city + QStringLiteral("||") + office + QStringLiteral(", substr(") + city +
           QStringLiteral(",1,1)||'发〔'||(2016+y)||'〕'||run||'号', ") + pick(kRoutes, QStringLiteral("i%4")) +
           QStringLiteral(", 1+i%3, 1+i%20, ") + pick(kSecrecy, QStringLiteral("(i/11)%4")) + QStringLiteral(", ") +
           pick(kUrgency, QStringLiteral("(i/13)%3")) + QStringLiteral(", '关于做好'||(2016+y)||'年'||") + topic +
           QStringLiteral("||'工作的'||") + kind + QStringLiteral(", '为进一步做好'||") + topic +
           QStringLiteral("||'工作，现将有关事项'||") + kind +
           QStringLiteral("||'如下。', CASE i%5 WHEN 0 THEN '新登记' WHEN 1 THEN '已签拟办' WHEN 2 THEN '传阅中' "
                          "WHEN 3 THEN '传阅结束' ELSE '已存档' END, ") +
           archived.arg(d.archived) + QStringLiteral(", ") + archived.arg(QStringLiteral("'档'||(2016+y)||'-'||run")) +
           QStringLiteral(", ") + archived.arg(QStringLiteral("(1+i%9)||'号柜'")) + QStringLiteral(", ") +
           archived.arg(QStringLiteral("'admin'"));
}

// What the dialects write differently for a hand-over: `doc` a whole number of the
// document (its row identity), `handed` and `returned` the times of hand-over j.
struct HandOverDialect {
    QString doc, handed, returned;
};

QString handOverValues(const HandOverDialect &d, int perDocument)
{
    const QString out = QStringLiteral("(j=%1 AND d.处理状态='传阅中') OR (j=1 AND %2%97=0)")
                            .arg(perDocument)
                            .arg(d.doc);
    return QStringLiteral("INSERT INTO 传阅登记表 (登记号,传阅序号,传阅时间,阅文人员,阅文意见,返回时间) "
                          "SELECT d.登记号, j, ") +
           d.handed + QStringLiteral(", ") + pick(kSurnames, d.doc + QStringLiteral("+j")) + QStringLiteral("||") +
           pick(kGivenNames, d.doc + QStringLiteral("*3+j")) + QStringLiteral(", CASE WHEN ") + out +
           QStringLiteral(" THEN NULL ELSE '已阅' END, CASE WHEN ") + out +
           QStringLiteral(" THEN '0100-01-01 00:00:00' ELSE ") + d.returned + QStringLiteral(" END");
}

} // namespace

bool generate(Connection &db, int documents, int perDocument)
{
    const QString n = QString::number(documents);
    const DocumentDialect file{QStringLiteral("printf('%d%05d', 2016+y, run)"), QStringLiteral("day||' 00:00:00'"),
                               QStringLiteral("date(day, '-'||(i%7)||' days')||' 00:00:00'"),
                               QStringLiteral("date(day, '+30 days')||' 00:00:00'")};
    const QString docs = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1), "
        "ny AS (SELECT i, (i-1)*10/%1 AS y FROM n), nr AS (SELECT i, y, i-(y*%1+9)/10 AS run FROM ny), "
        "nd AS (SELECT i, y, run, date((2016+y)||'-01-01', '+'||((run-1)*365/(%1/10+1))||' days') AS day FROM nr) ")
                             .arg(n) +
                         kDocumentColumns + documentValues(file) + QStringLiteral(" FROM nd");
    const QString time = QStringLiteral("datetime(d.来文时间, '+'||(%1)||' days', '+'||(9+j%8)||' hours')");
    const HandOverDialect handOver{QStringLiteral("d.rowid"), time.arg(QStringLiteral("j")),
                                   time.arg(QStringLiteral("j+1"))};
    const QString handOvers =
        QStringLiteral("WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j+1 FROM k WHERE j<%1) ").arg(perDocument) +
        handOverValues(handOver, perDocument) + QStringLiteral(" FROM 收文登记表 AS d, k");
    records::Engine *e = db.engine();
    return db.begin() && e->run(docs) && e->run(handOvers) && db.commit();
}

bool generateWithUnits(Connection &db, int documents, int perDocument)
{
    const QString units = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<500) "
        "INSERT INTO 来文单位信息表 (单位名称) SELECT '来文单位'||i FROM n");
    return generate(db, documents, perDocument) && db.engine()->run(units);
}

bool generateOnServer(Connection &db, int documents, int perDocument)
{
    const QString n = QString::number(documents);
    const DocumentDialect server{
        QStringLiteral("(2016+y)::text||CASE WHEN run<100000 THEN lpad(run::text, 5, '0') ELSE run::text END"),
        QStringLiteral("to_char(day, 'YYYY-MM-DD')||' 00:00:00'"),
        QStringLiteral("to_char(day-i%7, 'YYYY-MM-DD')||' 00:00:00'"),
        QStringLiteral("to_char(day+30, 'YYYY-MM-DD')||' 00:00:00'")};
    const QString docs = kDocumentColumns + documentValues(server) +
                         QStringLiteral(" FROM (SELECT i, y, run, make_date(2016+y, 1, 1)+(run-1)*365/(%1/10+1) AS day "
                                        "FROM (SELECT i, y, i-(y*%1+9)/10 AS run FROM (SELECT i, (i-1)*10/%1 AS y "
                                        "FROM generate_series(1, %1) AS i) AS ny) AS nr) AS nd ORDER BY i")
                             .arg(n);
    const QString time = QStringLiteral(
        "to_char(d.来文时间::timestamp + make_interval(days => %1, hours => 9+j%8), 'YYYY-MM-DD HH24:MI:SS')");
    const HandOverDialect handOver{QStringLiteral("d.rowid::int"), time.arg(QStringLiteral("j")),
                                   time.arg(QStringLiteral("j+1"))};
    const QString handOvers = handOverValues(handOver, perDocument) +
                              QStringLiteral(" FROM 收文登记表 AS d CROSS JOIN generate_series(1, %1) AS j "
                                             "ORDER BY d.rowid, j")
                                  .arg(perDocument);
    // A server's autovacuum keeps the statistics of its tables and their visibility map
    // (which lets a count read an index alone) up to date by itself, within a minute of
    // a large insert; a register made in one go and measured at once gets both here.
    records::Engine *e = db.engine();
    return db.begin() && e->run(docs) && e->run(handOvers) && db.commit() &&
           e->run(QStringLiteral("VACUUM ANALYZE 收文登记表")) && e->run(QStringLiteral("VACUUM ANALYZE 传阅登记表"));
}
