#pragma once
// The SQL text edits of the report layer, kept in core where the windows use them too.
#include "core/text/sql_text.h"

namespace nv::output
{

using core::AddWhereCondition;
using core::HasSqlWord;
using core::IsSingleStatement;
using core::ReplaceSqlWord;

} // namespace nv::output
