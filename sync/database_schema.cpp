// The lab database's schema as one SQL text, which --schema prints and a
// connection runs when an object is missing. The cycle summary is worked out
// in SQL the viewer's way, so that a query gives the viewer's figures.
#include "sync/database_schema.h"

// Runs whole against new and existing databases alike, so each statement must be repeatable. Order
// matters: a table comes after those it references, the added columns before samples_timed, which
// reads them, and the function before cycle_summary. CREATE OR REPLACE VIEW can only append
// columns at the end. In the summary, two rows 10 s apart at 100 and 200 mA add 150 * 10 / 3600 =
// 0.417 mAh, but 200 * 10 / 3600 = 0.556 mAh in a hold step. Energy is divided by 3600000, since
// mA times mV gives microwatts.
const char kDatabaseSchema[] =
    R"sql(-- The lab database of telvorant-sync: every station's runs, steps and samples.
-- Voltages in mV, currents in mA, times in whole seconds since the run began.

CREATE TABLE IF NOT EXISTS stations (
  station_id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  name       text NOT NULL UNIQUE
);

-- One run of one channel: one data file from its header on. A file that
-- shrank or was replaced starts a new run; file_run counts the runs found in
-- the same file with the same start date. The run's record beside its file
-- gives when it started (the rows' elapsed 0) and ended, why, and its cell;
-- these stay empty for a file without a record.
CREATE TABLE IF NOT EXISTS runs (
  run_id      bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  station_id  integer NOT NULL REFERENCES stations,
  file_path   text NOT NULL,
  channel     integer NOT NULL,
  start_date  date NOT NULL,
  file_run    integer NOT NULL DEFAULT 1,
  bytes_read  bigint NOT NULL DEFAULT 0,
  rows_stored bigint NOT NULL DEFAULT 0,
  last_synced timestamptz NOT NULL DEFAULT now(),
  UNIQUE (station_id, file_path, start_date, file_run)
);

-- A database made before runs had records gets their columns in place.
ALTER TABLE runs ADD COLUMN IF NOT EXISTS started_at  timestamptz;
ALTER TABLE runs ADD COLUMN IF NOT EXISTS ended_at    timestamptz;
ALTER TABLE runs ADD COLUMN IF NOT EXISTS end_reason  text;
ALTER TABLE runs ADD COLUMN IF NOT EXISTS cell_id     text;
ALTER TABLE runs ADD COLUMN IF NOT EXISTS nominal_mah double precision;
ALTER TABLE runs ADD COLUMN IF NOT EXISTS mass_g      double precision;

-- Each step line of a run, numbered from 1 in the file's order.
CREATE TABLE IF NOT EXISTS steps (
  run_id          bigint NOT NULL REFERENCES runs ON DELETE CASCADE,
  step_no         integer NOT NULL,
  cycle           integer NOT NULL,
  kind            text NOT NULL,
  current_ma      double precision,
  held_mv         double precision,
  first_elapsed_s integer,
  PRIMARY KEY (run_id, step_no)
);

-- Each row of a run, step_no 0 for rows before the first step line. Rows
-- of a step in the same second (a sample rate of 0 logs every service) are
-- told apart by repeat_no, 0 for the first.
CREATE TABLE IF NOT EXISTS samples (
  run_id    bigint NOT NULL REFERENCES runs ON DELETE CASCADE,
  elapsed_s integer NOT NULL,
  step_no   integer NOT NULL,
  repeat_no integer NOT NULL DEFAULT 0,
  uc_mv     double precision NOT NULL,
  uw_mv     double precision NOT NULL,
  i_ma      double precision NOT NULL,
  PRIMARY KEY (run_id, elapsed_s, step_no, repeat_no)
);

-- A database made before samples referred to their run gets the reference;
-- samples whose run is gone already go first.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_constraint
                 WHERE conrelid = 'samples'::regclass AND contype = 'f') THEN
    DELETE FROM samples s WHERE NOT EXISTS (SELECT 1 FROM runs r WHERE r.run_id = s.run_id);
    ALTER TABLE samples ADD FOREIGN KEY (run_id) REFERENCES runs ON DELETE CASCADE;
  END IF;
END $$;

CREATE INDEX IF NOT EXISTS samples_elapsed_brin ON samples USING brin (elapsed_s);

-- The cycles of one run, as the viewer's cycle summary gives them. Rows in
-- file order; the current of each interval between two rows of a step
-- integrated with trapezoids, charge for a positive current and discharge
-- for a negative one, except that a hold row gives the mean current since
-- the row before and so the interval's current; a step's last row held
-- until the next row; intervals longer than three sample periods (the
-- shortest interval within a step, leaving out each step's last row, which
-- the service that ended the step may have written between samples, unless
-- no step has more rows) left out; efficiencies in per cent of the cycle's charge, for complete cycles
-- only. The last cycle is complete once its run has ended.
CREATE OR REPLACE FUNCTION run_cycle_summary(the_run bigint)
RETURNS TABLE (cycle integer, complete boolean,
               charge_mah double precision, discharge_mah double precision,
               coulombic_efficiency double precision,
               charge_mwh double precision, discharge_mwh double precision,
               energy_efficiency double precision,
               uw_max_mv double precision, uw_min_mv double precision,
               duration_s double precision)
LANGUAGE sql STABLE AS $$
WITH ordered AS (
  SELECT s.step_no, coalesce(st.cycle, 0) AS cycle, coalesce(st.kind = 'hold', false) AS hold,
         s.elapsed_s, s.uw_mv, s.i_ma,
         lag(s.step_no) OVER w AS prev_step, lag(s.elapsed_s) OVER w AS prev_elapsed,
         lag(s.uw_mv) OVER w AS prev_uw, lag(s.i_ma) OVER w AS prev_i,
         lead(s.step_no) OVER w AS next_step, lead(s.elapsed_s) OVER w AS next_elapsed
  FROM samples s
  LEFT JOIN steps st ON st.run_id = s.run_id AND st.step_no = s.step_no
  WHERE s.run_id = the_run
  WINDOW w AS (ORDER BY s.step_no, s.elapsed_s, s.repeat_no)
), period AS (
  SELECT coalesce(min(elapsed_s - prev_elapsed) FILTER (WHERE next_step = step_no),
                  min(elapsed_s - prev_elapsed)) AS seconds
  FROM ordered WHERE prev_step = step_no AND elapsed_s > prev_elapsed
), marked AS (
  SELECT o.*,
         coalesce(o.elapsed_s - o.prev_elapsed > 3 * p.seconds, false) AS gap_before,
         CASE WHEN o.step_no > 0 AND o.next_step <> o.step_no AND o.next_elapsed > o.elapsed_s
                   AND NOT coalesce(o.next_elapsed - o.elapsed_s > 3 * p.seconds, false)
              THEN o.next_elapsed END AS held_until
  FROM ordered o CROSS JOIN period p
), segments AS (
  SELECT cycle, elapsed_s - prev_elapsed AS seconds,
         CASE WHEN hold THEN i_ma ELSE (prev_i + i_ma) / 2 END AS i,
         CASE WHEN hold THEN i_ma * (prev_uw + uw_mv) / 2
              ELSE (prev_i * prev_uw + i_ma * uw_mv) / 2 END AS p
  FROM marked WHERE step_no > 0 AND prev_step = step_no AND NOT gap_before
  UNION ALL
  SELECT cycle, held_until - elapsed_s, i_ma, i_ma * uw_mv FROM marked WHERE held_until IS NOT NULL
), counted AS (
  SELECT cycle,
         coalesce(sum(i * seconds) FILTER (WHERE i > 0), 0) / 3600 AS charge_mah,
         coalesce(sum(-i * seconds) FILTER (WHERE i < 0), 0) / 3600 AS discharge_mah,
         coalesce(sum(abs(p) * seconds) FILTER (WHERE i > 0), 0) / 3600000 AS charge_mwh,
         coalesce(sum(abs(p) * seconds) FILTER (WHERE i < 0), 0) / 3600000 AS discharge_mwh
  FROM segments GROUP BY cycle
), spans AS (
  SELECT cycle, max(uw_mv) AS uw_max_mv, min(uw_mv) AS uw_min_mv,
         max(greatest(elapsed_s, held_until)) - min(elapsed_s) AS duration_s
  FROM marked GROUP BY cycle
), cycles AS (
  SELECT st.cycle FROM steps st WHERE st.run_id = the_run UNION SELECT cycle FROM spans
), ended AS (
  SELECT coalesce((SELECT r.ended_at IS NOT NULL FROM runs r WHERE r.run_id = the_run), false)
         AS run_ended
), judged AS (
  SELECT c.cycle, c.cycle < max(c.cycle) OVER () OR e.run_ended AS complete
  FROM cycles c CROSS JOIN ended e
)
SELECT c.cycle, c.complete,
       coalesce(k.charge_mah, 0), coalesce(k.discharge_mah, 0),
       CASE WHEN k.charge_mah > 0 AND c.complete
            THEN 100 * k.discharge_mah / k.charge_mah END,
       coalesce(k.charge_mwh, 0), coalesce(k.discharge_mwh, 0),
       CASE WHEN k.charge_mah > 0 AND c.complete THEN
         CASE WHEN k.charge_mwh > 0 THEN 100 * k.discharge_mwh / k.charge_mwh ELSE 0 END END,
       sp.uw_max_mv, sp.uw_min_mv, coalesce(sp.duration_s, 0)
FROM judged c LEFT JOIN counted k USING (cycle) LEFT JOIN spans sp USING (cycle)
ORDER BY c.cycle
$$;

CREATE OR REPLACE VIEW cycle_summary AS
SELECT r.run_id, c.*
FROM runs r CROSS JOIN LATERAL run_cycle_summary(r.run_id) c;

-- Per run its last row by time, the cycle it belongs to, and when the
-- program last stored a batch of it.
CREATE OR REPLACE VIEW latest_sample AS
SELECT r.run_id, r.station_id, r.channel, r.file_path, r.last_synced,
       s.elapsed_s, s.step_no, coalesce(st.cycle, 0) AS cycle, st.kind,
       s.uc_mv, s.uw_mv, s.i_ma
FROM runs r
CROSS JOIN LATERAL (
  SELECT * FROM samples x
  WHERE x.run_id = r.run_id
  ORDER BY x.elapsed_s DESC, x.step_no DESC, x.repeat_no DESC
  LIMIT 1) s
LEFT JOIN steps st ON st.run_id = s.run_id AND st.step_no = s.step_no;

-- Every sample with its moment: the run's start plus its elapsed seconds,
-- for a dashboard's time axis; empty for a run without a record.
CREATE OR REPLACE VIEW samples_timed AS
SELECT s.run_id, s.elapsed_s, s.step_no, s.repeat_no, s.uc_mv, s.uw_mv, s.i_ma,
       r.station_id, r.channel, r.cell_id,
       r.started_at + make_interval(secs => s.elapsed_s) AS time
FROM samples s JOIN runs r USING (run_id);
)sql";

namespace {

// The relations SchemaComplete looks for by name; to_regclass finds tables, indexes and views
// alike. A relation added to the script must be added here as well, or a database that already has
// all the others counts as complete and never gets it. Only the names are compared: a new body for
// an existing view does not by itself make the script run.
constexpr const char* kSchemaObjects[] = {
    "stations",      "runs",         "steps", "samples", "samples_elapsed_brin",
    "cycle_summary", "latest_sample", "samples_timed"};
// A function is not a relation, so to_regclass cannot find it and it is looked up apart from the
// list. to_regprocedure needs the argument types along with the name, so this text must change
// together with the parameter list in the script; otherwise every start would take the schema for
// incomplete and run the script again.
constexpr char kSummaryFunction[] = "run_cycle_summary(bigint)";
// Older databases lack it; its absence runs the schema, which adds it.
constexpr char kSampleRunReference[] =
    "EXISTS (SELECT 1 FROM pg_constraint WHERE conrelid = to_regclass('samples')"
    " AND contype = 'f')"
    " AND EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass('runs')"
    " AND attname = 'mass_g' AND NOT attisdropped)";

// Takes over `result` and clears it on both outcomes, so a caller passes PQexec's return value
// straight in and must not use it afterwards. The message is copied into `problem` before the
// clear, because its text belongs to the result. Both statuses count as success, since a command
// may or may not return rows. `problem` is left alone on success.
bool Succeeded(PGresult* result, std::string& problem) {
  const ExecStatusType status = PQresultStatus(result);
  const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (!ok) {
    problem = PQresultErrorMessage(result);
  }
  PQclear(result);
  return ok;
}

// The return value tells whether the question could be asked, `complete` what the answer was: a
// missing table is no failure here, but a lost connection is. The query only reads the catalogs,
// and its lookups by to_regclass give null for a missing name instead of an error, so it also
// works against an empty database.
bool SchemaComplete(PGconn* connection, bool& complete, std::string& problem) {
  std::string query = "SELECT bool_and(to_regclass(name) IS NOT NULL) FROM unnest(ARRAY[";
  const char* separator = "";
  // Builds ARRAY['stations','runs',...]: the separator is empty before the first name and a comma
  // from then on. The names can be put between quotes as they are because they are constants above
  // and hold no quote themselves.
  for (const char* name : kSchemaObjects) {
    query += separator;
    query += "'";
    query += name;
    query += "'";
    separator = ",";
  }
  // The function and the later additions are tested in the WHERE clause, which does not depend on
  // `name`: it keeps all the names or none of them. The column mass_g stands for all six added to
  // runs, since it is the last of them and the script commits as one transaction.
  query += "]) AS name WHERE to_regprocedure('";
  query += kSummaryFunction;
  query += "') IS NOT NULL AND ";
  query += kSampleRunReference;
  PGresult* result = PQexec(connection, query.c_str());
  if (PQresultStatus(result) != PGRES_TUPLES_OK) {
    problem = PQresultErrorMessage(result);
    PQclear(result);
    return false;
  }
  // An aggregate without GROUP BY gives exactly one row, so row 0 is there even when the WHERE
  // clause kept nothing. bool_and over no rows is null, which libpq hands back as an empty text;
  // its first character is then the terminating zero, not 't', and the schema counts as
  // incomplete. One missing relation gives 'f', with the same outcome.
  complete = PQgetvalue(result, 0, 0)[0] == 't';
  PQclear(result);
  return true;
}

}  // namespace

// Asks first and writes only when something is missing. The question is put before the lock is
// taken, so two copies may both find the schema incomplete; the second then runs the script after
// the first has committed, which the repeatable statements allow.
bool EnsureDatabaseSchema(PGconn* connection, std::string& problem) {
  bool complete = false;
  if (!SchemaComplete(connection, complete, problem)) {
    return false;
  }
  // The usual start ends here, without taking the lock or running any CREATE or ALTER, so the
  // database user needs no right to create objects once the schema is complete.
  if (complete) {
    return true;
  }
  // One lock number for every copy of the program; a copy that waited finds
  // everything made, which the server would otherwise tell in notices.
  const std::string script = std::string(
                                 "BEGIN; SELECT pg_advisory_xact_lock(7301196);"
                                 " SET LOCAL client_min_messages = warning; ") +
                             kDatabaseSchema + " COMMIT;";
  // PQexec sends all the statements in one go, and the server stops at the first that fails, so
  // the COMMIT at the end is reached only when everything before it succeeded. A half-made schema
  // is therefore never kept. The advisory lock and the SET LOCAL both last until the transaction
  // ends, so neither needs undoing on its own.
  const bool created = Succeeded(PQexec(connection, script.c_str()), problem);
  if (!created) {
    // After a failed statement the transaction stays open and aborted, and the server refuses
    // further commands on this connection until it is rolled back. The rollback gets a text of its
    // own so that its outcome cannot overwrite the reason in `problem`; Succeeded is called here
    // to free the result.
    std::string ignored;
    Succeeded(PQexec(connection, "ROLLBACK"), ignored);
  }
  return created;
}
