-- The configuration the BACnet process tests serve: controller 1 with its BACnet device 4242 and a few value
-- objects, and a routed device 5001 behind the gateway to network 1001 (on a bus that is not started). The
-- daemon starts the BACnet server (module 101) without its client (102). The tests add the server settings.

INSERT INTO dv_controller (id_dv_controller, name, id_parent, active) VALUES (1, 'BACnet process test', 1, 1);
INSERT INTO ap_app_instance (id_ap_app, id_dv_controller, instance_nr, name, start_at_startup)
	SELECT id_ap_app, 1, 1, name, 1 FROM ap_app WHERE type = 1 AND app_id = 101;

INSERT INTO dv_bus (id_dv_bus, bus_id, id_dv_bus_type, id_dv_controller, name, enabled) VALUES (1, 0, 1, 1, 'Not started', 0);
INSERT INTO bn_device (id_bn_device, id_bn_gw, id_dv_controller, max_commit_timeout_sec, enabled, template)
	VALUES (1, NULL, 1, 30, 1, 0), (2, 1, 1, 30, 1, 0);
INSERT INTO bn_gw (id_bn_gw, id_bn_device, name, dnet, id_dv_bus, enabled) VALUES (1, 1, 'Routed devices', 1001, 1, 1);

INSERT INTO bn_device_object (id_bn_device_object, id_bn_device, id_bn_object_type, instance_nr, cov_enabled, enabled)
	VALUES
	(1, 1, 8, 4242, 0, 1),
	(2, 1, 2, 1, 1, 1),
	(3, 1, 2, 2, 1, 1),
	(4, 1, 5, 1, 1, 1),
	(5, 1, 19, 1, 1, 1),
	(6, 2, 8, 5001, 0, 1),
	(7, 2, 2, 1, 1, 1);

CREATE TEMP TABLE served_property (id_bn_device_object INTEGER, property TEXT, value TEXT);
INSERT INTO served_property (id_bn_device_object, property, value) VALUES
	(1, 'object-identifier', '8,4242'),
	(1, 'object-name', 'Process test controller'),
	(1, 'object-type', '8'),
	(1, 'system-status', NULL),
	(1, 'vendor-name', 'Tovak process test'),
	(1, 'vendor-identifier', '4242'),
	(1, 'model-name', 'Tovak'),
	(1, 'firmware-revision', '1.0'),
	(1, 'application-software-version', '1.0'),
	(1, 'location', 'Loopback'),
	(1, 'description', 'The controller under test'),
	(1, 'protocol-version', NULL),
	(1, 'protocol-revision', NULL),
	(1, 'protocol-services-supported', NULL),
	(1, 'protocol-object-types-supported', NULL),
	(1, 'object-list', NULL),
	(1, 'max-apdu-length-accepted', NULL),
	(1, 'segmentation-supported', NULL),
	(1, 'local-time', NULL),
	(1, 'local-date', NULL),
	(1, 'utc-offset', NULL),
	(1, 'daylight-savings-status', NULL),
	(1, 'apdu-timeout', '3000'),
	(1, 'number-of-apdu-retries', '3'),
	(1, 'device-address-binding', NULL),
	(1, 'database-revision', '1'),
	(1, 'active-cov-subscriptions', NULL),
	(1, 'property-list', NULL),

	(2, 'object-identifier', '2,1'),
	(2, 'object-name', 'Room setpoint'),
	(2, 'object-type', '2'),
	(2, 'present-value', '21'),
	(2, 'status-flags', NULL),
	(2, 'event-state', '0'),
	(2, 'reliability', '0'),
	(2, 'out-of-service', '0'),
	(2, 'units', '62'),
	(2, 'priority-array', NULL),
	(2, 'relinquish-default', '21'),
	(2, 'cov-increment', '0.5'),
	(2, 'property-list', NULL),

	(3, 'object-identifier', '2,2'),
	(3, 'object-name', 'Outdoor temperature'),
	(3, 'object-type', '2'),
	(3, 'present-value', '8.5'),
	(3, 'status-flags', NULL),
	(3, 'event-state', '0'),
	(3, 'reliability', '0'),
	(3, 'out-of-service', '0'),
	(3, 'units', '62'),
	(3, 'cov-increment', '0.2'),
	(3, 'property-list', NULL),

	(4, 'object-identifier', '5,1'),
	(4, 'object-name', 'Pump enable'),
	(4, 'object-type', '5'),
	(4, 'present-value', '0'),
	(4, 'status-flags', NULL),
	(4, 'event-state', '0'),
	(4, 'reliability', '0'),
	(4, 'out-of-service', '0'),
	(4, 'inactive-text', 'Off'),
	(4, 'active-text', 'On'),
	(4, 'priority-array', NULL),
	(4, 'relinquish-default', '0'),
	(4, 'property-list', NULL),

	(5, 'object-identifier', '19,1'),
	(5, 'object-name', 'Operating mode'),
	(5, 'object-type', '19'),
	(5, 'present-value', '1'),
	(5, 'status-flags', NULL),
	(5, 'event-state', '0'),
	(5, 'reliability', '0'),
	(5, 'out-of-service', '0'),
	(5, 'number-of-states', '3'),
	(5, 'state-text', 'Off|Day|Night'),
	(5, 'priority-array', NULL),
	(5, 'relinquish-default', '1'),
	(5, 'property-list', NULL),

	(6, 'object-identifier', '8,5001'),
	(6, 'object-name', 'Routed device 5001'),
	(6, 'object-type', '8'),
	(6, 'system-status', NULL),
	(6, 'vendor-name', 'Tovak process test'),
	(6, 'vendor-identifier', '4242'),
	(6, 'model-name', 'Tovak routed'),
	(6, 'firmware-revision', '1.0'),
	(6, 'application-software-version', '1.0'),
	(6, 'protocol-version', NULL),
	(6, 'protocol-revision', NULL),
	(6, 'protocol-services-supported', NULL),
	(6, 'protocol-object-types-supported', NULL),
	(6, 'object-list', NULL),
	(6, 'max-apdu-length-accepted', NULL),
	(6, 'segmentation-supported', NULL),
	(6, 'apdu-timeout', '3000'),
	(6, 'number-of-apdu-retries', '3'),
	(6, 'device-address-binding', NULL),
	(6, 'database-revision', '1'),
	(6, 'property-list', NULL),

	(7, 'object-identifier', '2,1'),
	(7, 'object-name', 'Routed setpoint'),
	(7, 'object-type', '2'),
	(7, 'present-value', '5'),
	(7, 'status-flags', NULL),
	(7, 'event-state', '0'),
	(7, 'reliability', '0'),
	(7, 'out-of-service', '0'),
	(7, 'units', '62'),
	(7, 'priority-array', NULL),
	(7, 'relinquish-default', '5'),
	(7, 'property-list', NULL);

INSERT INTO bn_device_object_property (id_bn_device_object, id_bn_properties_in_object, value)
	SELECT d.id_bn_device_object, c.id_bn_properties_in_object, d.value
	FROM served_property d
	LEFT JOIN bn_device_object o ON o.id_bn_device_object = d.id_bn_device_object
	LEFT JOIN bn_property_type p ON p.name = d.property
	LEFT JOIN bn_properties_in_object c ON c.id_bn_object_type = o.id_bn_object_type
		AND c.id_bn_property_type = p.id_bn_property_type
	ORDER BY d.rowid;
