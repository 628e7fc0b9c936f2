2026-12-16 00:00:00
-- Schema and seed rows of the controller's main database Tovak.db, applied block by block by the revisor at every start.

2026-12-16 00:00:00
-- Revision bookkeeping and the database-backed log: log systems, log definitions, log entries and their parameters.

CREATE TABLE db_revision (
	id_db_revision INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,
	ts_revision DATETIME NOT NULL
);
-- Row 1 holds the date of the newest block applied; the revisor overwrites it when this block ends.
INSERT INTO db_revision (id_db_revision, ts_revision) VALUES (1, '2000-01-01 00:00:00');

CREATE TABLE lg_log_system (
	id_lg_log_system INTEGER PRIMARY KEY AUTOINCREMENT,
	id_parent_log_system INTEGER NOT NULL DEFAULT 0, -- 0: a log system without parent
	min_priority INTEGER NOT NULL DEFAULT 6,         -- largest message priority still logged (1 fatal .. 8 trace)
	max_logs INTEGER NOT NULL DEFAULT 0,             -- most entries kept per controller, 0 without limit
	rotation TEXT NOT NULL DEFAULT '',
	name TEXT NOT NULL UNIQUE,
	description TEXT NOT NULL DEFAULT ''
);

CREATE TABLE lg_log_def (
	id_lg_log_def INTEGER PRIMARY KEY AUTOINCREMENT,
	id_lg_log_system INTEGER NOT NULL REFERENCES lg_log_system (id_lg_log_system),
	priority INTEGER NOT NULL,                       -- 1 fatal .. 8 trace; 0 disables the definition
	text TEXT NOT NULL,                              -- {0}, {1}, ... stand for the entry's parameters
	shortcut TEXT NOT NULL,
	description TEXT NOT NULL DEFAULT ''
);

-- An entry may name a definition that could not be looked up when it was written, so id_lg_log_def
-- carries no foreign key, and neither does id_dv_controller: entries outlive the rows they name.
CREATE TABLE lg_log (
	id_lg_log INTEGER PRIMARY KEY AUTOINCREMENT,
	id_dv_controller INTEGER NOT NULL,
	id_lg_log_def INTEGER NOT NULL,
	ts DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP
);
-- Serves the count and the oldest-entry lookup of the rotation, which run for every stored entry.
CREATE INDEX lg_log_controller_def ON lg_log (id_dv_controller, id_lg_log_def);

-- Parameters go with their entry when the rotation deletes it.
CREATE TABLE lg_log_param (
	id_lg_log INTEGER NOT NULL REFERENCES lg_log (id_lg_log) ON DELETE CASCADE,
	param_nr INTEGER NOT NULL,
	value TEXT NOT NULL,
	PRIMARY KEY (id_lg_log, param_nr)
);

INSERT INTO lg_log_system (id_lg_log_system, id_parent_log_system, min_priority, max_logs, rotation, name, description)
	VALUES (1, 0, 6, 1000, '1000', 'BACnet Server', 'Entries of the controller daemon and its libraries');

INSERT INTO lg_log_def (id_lg_log_def, id_lg_log_system, priority, shortcut, text, description) VALUES
	(0, 1, 2, 'EXCEPTION_UNKNOWN', 'An exception of unknown type ended a thread; Tovak terminates in 10 s',
		'No parameters'),
	(1, 1, 2, 'EXCEPTION_STD', 'Exception ended a thread: {0}; Tovak terminates in 10 s',
		'{0} the text of the exception'),
	(2, 1, 2, 'EXCEPTION_POCO', 'Exception ended a thread: {0}; Tovak terminates in 10 s',
		'{0} the exception with its class name'),
	(13, 1, 3, 'EXCEPTION_CAUGHT', 'Exception caught: {0} (source {1}, line {2})',
		'{0} the text of the exception or Unknown Exception, {1} the source file, {2} the line'),
	(101, 1, 2, 'WATCHDOG_BARK', 'Workers did not answer the watchdog; carrying out the shut-down method of type {0}, next type {1}',
		'{0} the type of the current method, {1} the type of the next method or 0 when none is left'),
	(102, 1, 4, 'THREAD_BUSY', 'Thread still busy at shut-down: {0}',
		'{0} the name of the thread'),
	(103, 1, 3, 'WATCHDOG_NO_PERIOD', 'The systemd watchdog period could not be read (result {0}); a heartbeat period of 30 s is used',
		'{0} the negative result of the query'),
	(104, 1, 6, 'TOVAK_STARTED', 'Tovak started; threads in use: {0}',
		'{0} the number of busy threads of the default pool'),
	(105, 1, 5, 'TOVAK_TERMINATE', 'Termination requested; Tovak shuts down',
		'No parameters'),
	(106, 1, 5, 'TOVAK_STOPPED', 'Tovak shut down; last entry before the log closes',
		'No parameters'),
	(3040, 1, 3, 'WS_DATABASE_ERROR', 'Database statement of the web service failed: {0} (source {1}, line {2})',
		'{0} the text of the exception, {1} the source file, {2} the line'),
	(3043, 1, 4, 'NETWORK_EXCEPTION', 'Network or TLS error ended a thread; Tovak goes on running: {0}',
		'{0} the exception with its class name');
