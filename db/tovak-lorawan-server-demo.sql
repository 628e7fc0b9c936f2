-- The demo's rows of the LoRaWAN network server's database, run after tovak-lorawan-server.sql by scripts/demo.sh
-- and the process tests of the LoRaWAN area.

-- A small network so that the REST area shows something: two gateways, a profile with its parent, their settables
-- and three end devices. The keys are the documentation's example keys, not keys of any real device.
INSERT INTO gateway (id_gateway, mac_address, name, antenna_gain, loc_x, loc_y, altitude) VALUES
	(1, 'AA555A0000000101', 'Roof north', 3, 47.376888, 8.541694, 408.0),
	(2, 'AA555A0000000102', NULL, NULL, NULL, NULL, NULL);
INSERT INTO profile (id_profile, id_parent, name, class, type, decoder, margin_db, adr_method, adr_method_force, dr_max,
	dr_min, dr_req, tx_power_idx_max, tx_power_idx_min, tx_power_idx_req, nb_trans_req, enable_channels, rx1_offset,
	rx2_data_rate, rx2_freq, rx_window, mac_version) VALUES
	(1, NULL, 'Room sensor', 'A', 'sensor', 'room-sensor.js', 10, 1, 0, 5, 0, NULL, 0, 5, NULL, NULL, NULL, 0, 0, 869.525,
		2, '1.0.2'),
	(2, 1, 'Room sensor, fixed rate', 'A', 'sensor', 'room-sensor.js', 10, 3, 1, 5, 0, 5, 0, 5, 1, 1, '0-7', 0, 0,
		869.525, 2, '1.0.3');
INSERT INTO settable (id_settable, id_profile, name, port, prepend, append, default_value, value_length) VALUES
	(1, 1, 'interval', 10, '01', NULL, '0384', 2),
	(2, 2, 'setpoint', 11, NULL, NULL, NULL, NULL);
INSERT INTO device (id_device, id_profile, dev_address, dev_eui, name, fcnt_down, class, type, decoder, appkey, appskey,
	nwkskey, margin_db, adr_method, adr_method_force, dr_max, dr_min, dr_req, tx_power_idx_max, tx_power_idx_min,
	tx_power_idx_req, nb_trans_req, enable_channels, rx1_offset, rx2_data_rate, rx2_freq, rx_window, fcnt_up,
	fcnt_up_last_timestamp, fcnt_down_last_timestamp, fcnt_up_at_last_adr, dl_battery, dl_snr, dl_pkt_loss,
	dl_pkt_loss_timestamp, ul_dr, ul_snr, ul_rssi, ul_pkt_loss, dev_nonce, app_nonce, gws) VALUES
	(1, 1, 654311425, '70B3D57ED0000001', 'Office 1', 12, 'A', 'sensor', 'room-sensor.js',
		'2B7E151628AED2A6ABF7158809CF4F3C', '8E0A4C9B2F1D3E5A6B7C8D9E0F1A2B3C', '1F2E3D4C5B6A79881726354453627181',
		NULL, 1, NULL, 5, 0, NULL, 0, 5, NULL, NULL, NULL, 0, 0, 869.525, 2, 345, '2026-12-17 08:00:00',
		'2026-12-17 07:59:58', 300, 254, 7.5, 0, NULL, 'SF7BW125', 9.25, -107, 0.5, '[4711,4712]', 3, 'AA555A0000000101'),
	(2, 2, NULL, '70B3D57ED0000002', 'Office 2', 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
		NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
		NULL, NULL, NULL, 0, NULL),
	(10, 1, 654311435, '70B3D57ED000000A', 'Hall', 4294967295, 'C', 'meter', 'meter.js', NULL, NULL, NULL, 5, 3, 1, 5, 0,
		3, 0, 5, 2, 1, '0-2', 1, 3, 868.1, 1, 17, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
		'[1]', 7, NULL);
