#pragma once
// The list report's engine as its command makes it, for the benchmarks that drive the
// report without a window: the template of the program folder, the report connection
// and the rows of the list `list` widened by 登记人.
#include "records/list_request.h"

#include <memory>

class ReportEngine;

std::shared_ptr<ReportEngine> listReportEngine(const ListRequest &list);
