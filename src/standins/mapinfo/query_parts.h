// The session's SQL, selection, object and metadata parts: their statements and functions are
// registered into the session's interpreter by registerQueryParts, which Session::installParts
// calls after the tables and windows are in place.
#pragma once

namespace standins::mapinfo {

class QueryEngine;
class Session;

void registerQueryParts(Session& session);

// The query engine registered into the session: its selection, for user actions and tests.
// Null before registerQueryParts ran for that session.
QueryEngine* queryEngine(const Session& session);

}  // namespace standins::mapinfo
