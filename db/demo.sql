-- Demo rows for scripts/demo.sh, applied to a database freshly revised from db/dbRevisions.sql: one active
-- controller with its BACnet device, its start-up modules and its watchdog with one systemd step.

INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (1, 'Demo controller', 1, 1);

-- The controller's own BACnet device and its Device object, instance 4242.
INSERT INTO bn_device (id_bn_device, id_bn_gw, id_dv_controller, max_commit_timeout_sec, enabled, template)
	VALUES (1, NULL, 1, 30, 1, 0);
INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, cov_enabled, enabled)
	VALUES (1, 1, 8, 4242, 0, 1);

-- Start-up modules: the BACnet server with its client (101, 102), the web server (104) and the app manager (105).
INSERT INTO ap_app_instance (id_ap_app, id_dv_controller, instance_nr, name, start_at_startup)
	SELECT id_ap_app, 1, 1, name, 1 FROM ap_app WHERE type = 1 AND app_id IN (101, 102, 104, 105);

-- The watchdog: a sanity round every 30 s, answers within 10 s, then the systemd watchdog step (type 1), which
-- takes its period from the service unit and stays silent outside systemd.
INSERT INTO ap_watchdog (id_ap_watchdog, id_dv_controller, active, name, description, frequency_sec, subscribers_timeout_sec)
	VALUES (1, 1, 1, 'Demo watchdog', 'Checks every worker of the demo', 30, 10);
INSERT INTO ap_watchdog_shutdown_method (id_ap_watchdog, "order", type, heartbeat_ms, timout_shutdown_fail_ms)
	VALUES (1, 1, 1, 0, 0);
