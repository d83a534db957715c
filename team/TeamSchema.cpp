#include "team/TeamSchema.h"

#include "team/TeamConnection.h"

#include <vector>

namespace norvalis {

namespace {

// Version 1 from nothing. A later version appends the statements that migrate from the one
// before, so a server of any older version is brought up step by step.
constexpr const char* kVersion1 = R"sql(
CREATE SCHEMA IF NOT EXISTS norvalis;
CREATE TABLE norvalis.schema_version (version integer NOT NULL);
INSERT INTO norvalis.schema_version VALUES (0);

DO $$ BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'norvalis_team') THEN
    CREATE ROLE norvalis_team NOLOGIN;
  END IF;
END $$;

CREATE TABLE norvalis.records (
  global_id uuid PRIMARY KEY,
  local_id bigint NOT NULL,
  device text NOT NULL,
  project_name text NOT NULL,
  company text NOT NULL,
  operators text NOT NULL,
  addres text NOT NULL,
  start_time text NOT NULL,
  end_time text NOT NULL,
  dates text NOT NULL,
  samples integer NOT NULL,
  serial text NOT NULL,
  content_hash text NOT NULL,
  pushed_by name NOT NULL DEFAULT current_user,
  pushed timestamptz NOT NULL DEFAULT now(),
  changed timestamptz NOT NULL DEFAULT now(),
  withdrawn timestamptz
);
CREATE INDEX records_newest ON norvalis.records (start_time DESC, pushed DESC);

CREATE TABLE norvalis.measurements (
  -- Its record is there: the policy on inserts looks it up (a foreign key would check again).
  global_id uuid NOT NULL,
  data_id bigint NOT NULL,
  record_id bigint NOT NULL,
  data_name text NOT NULL,
  function text NOT NULL,
  parameters text NOT NULL,
  result text NOT NULL,
  date_time text NOT NULL,
  comments text NOT NULL,
  record_name text NOT NULL,
  frame text,
  received_at text,
  verdict text,
  pushed_by name NOT NULL DEFAULT current_user,
  pushed timestamptz NOT NULL DEFAULT now(),
  changed timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (global_id, data_id)
);

-- Everyone reads; a role inserts rows only as itself (and measurements only into its own
-- records); an update sees every row, but the row it leaves must still be the role's own, so
-- changing another role's row is refused with an error rather than skipped. No policy allows a
-- delete. Who pushed a row and when is the server's word: those columns take their defaults
-- and no role may write them.
ALTER TABLE norvalis.records ENABLE ROW LEVEL SECURITY;
ALTER TABLE norvalis.records FORCE ROW LEVEL SECURITY;
ALTER TABLE norvalis.measurements ENABLE ROW LEVEL SECURITY;
ALTER TABLE norvalis.measurements FORCE ROW LEVEL SECURITY;
CREATE POLICY team_reads ON norvalis.records FOR SELECT USING (true);
CREATE POLICY own_inserts ON norvalis.records FOR INSERT WITH CHECK (pushed_by = current_user);
CREATE POLICY own_changes ON norvalis.records FOR UPDATE USING (true) WITH CHECK (pushed_by = current_user);
CREATE POLICY team_reads ON norvalis.measurements FOR SELECT USING (true);
CREATE POLICY own_inserts ON norvalis.measurements FOR INSERT WITH CHECK (
  pushed_by = current_user AND EXISTS (
    SELECT FROM norvalis.records r WHERE r.global_id = measurements.global_id AND r.pushed_by = current_user));
CREATE POLICY own_changes ON norvalis.measurements FOR UPDATE USING (true) WITH CHECK (pushed_by = current_user);

REVOKE ALL ON SCHEMA norvalis FROM PUBLIC;
GRANT USAGE ON SCHEMA norvalis TO norvalis_team;
GRANT SELECT ON norvalis.schema_version TO norvalis_team;
GRANT SELECT ON norvalis.records, norvalis.measurements TO norvalis_team;
GRANT INSERT (global_id, local_id, device, project_name, company, operators, addres, start_time, end_time, dates,
              samples, serial, content_hash) ON norvalis.records TO norvalis_team;
GRANT UPDATE (local_id, device, project_name, company, operators, addres, start_time, end_time, dates, samples,
              serial, content_hash, changed, withdrawn) ON norvalis.records TO norvalis_team;
GRANT INSERT (global_id, data_id, record_id, data_name, function, parameters, result, date_time, comments,
              record_name, frame, received_at, verdict) ON norvalis.measurements TO norvalis_team;
GRANT UPDATE (record_id, data_name, function, parameters, result, date_time, comments, record_name, frame,
              received_at, verdict, changed) ON norvalis.measurements TO norvalis_team;
)sql";

const std::vector<const char*> kMigrations = {kVersion1};

constexpr const char* kVersionTableExists = "SELECT to_regclass('norvalis.schema_version') IS NOT NULL";
constexpr const char* kReadVersion = "SELECT max(version) FROM norvalis.schema_version";

} // namespace

std::optional<int> TeamSchema::version(TeamConnection& connection, std::string* problem)
{
    TeamConnection::Rows exists;
    TeamConnection::Rows rows;
    const bool read = connection.query(kVersionTableExists, {}, exists) && exists.size() == 1 &&
                      (exists.text(0, 0) != "t" || (connection.query(kReadVersion, {}, rows) && rows.size() == 1));
    if (!read) {
        if (problem)
            *problem = connection.lastError();
        return std::nullopt;
    }
    if (exists.text(0, 0) != "t" || rows.isNull(0, 0))
        return 0;
    return std::stoi(rows.text(0, 0));
}

bool TeamSchema::init(TeamConnection& connection, int& from, std::string* problem)
{
    // One transaction under a lock of its own, so two inits at once cannot both create it.
    std::string why;
    const bool locked = connection.exec("BEGIN") &&
                        connection.exec("SELECT pg_advisory_xact_lock(hashtext('norvalis.schema'))");
    const std::optional<int> found = locked ? version(connection, &why) : std::nullopt;
    from = found.value_or(-1);
    bool ok = found.has_value();
    if (ok && from > kVersion) {
        why = "the team database has schema version " + std::to_string(from) + ", newer than this program's " +
              std::to_string(kVersion);
        ok = false;
    }
    for (int step = from; ok && step < kVersion; ++step)
        ok = connection.exec(kMigrations[static_cast<size_t>(step)]);
    const std::string target = std::to_string(kVersion);
    if (ok && from < kVersion)
        ok = connection.exec("UPDATE norvalis.schema_version SET version = $1::integer", {&target});
    if (ok && connection.exec("COMMIT"))
        return true;
    if (problem)
        *problem = why.empty() ? connection.lastError() : why;
    connection.exec("ROLLBACK");
    return false;
}

bool TeamSchema::ready(TeamConnection& connection, std::string* problem)
{
    const std::optional<int> found = version(connection, problem);
    if (!found)
        return false;
    if (*found == kVersion)
        return true;
    if (problem)
        *problem = *found == 0 ? "the team database has no schema yet: run norvalis-cli team init"
                               : "the team database has schema version " + std::to_string(*found) +
                                     ", this program needs " + std::to_string(kVersion) +
                                     " (norvalis-cli team init migrates it)";
    return false;
}

} // namespace norvalis
