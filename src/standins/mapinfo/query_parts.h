// The session's SQL, selection, object and metadata parts: their statements and functions are
// registered into the session's interpreter by registerQueryParts, which Session::installParts
// calls after the tables and windows are in place.
#pragma once

#include <cstdint>
#include <vector>

namespace standins::mapinfo {

class QueryEngine;
class Session;
class Table;

void registerQueryParts(Session& session);

// The query engine registered into the session: its selection, for user actions and tests.
// Null before registerQueryParts ran for that session.
QueryEngine* queryEngine(const Session& session);

// The user picks rows of a table in MapInfo (a browser or a map): they become the selection,
// reported as any change of it. Rows that do not exist or are deleted are left out.
void userSelect(Session& session, Table& table, const std::vector<int32_t>& rows);

}  // namespace standins::mapinfo
