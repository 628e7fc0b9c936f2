-- The tables of the LoRaWAN network server's database tovak-lorawan-server.db as the web service reads and
-- writes them. That database belongs to the network server, a separate service that creates and upgrades it;
-- this file stands in for it where no network server is installed: the unit tests and scripts/demo.sh build a
-- database from it. Plain SQL, run in one go.

PRAGMA foreign_keys=ON;

-- The radio regions and, per region, the data rates; for a data rate and an RX1 offset the data rate at that
-- offset. up_down: 1 uplink, 2 downlink, 3 both.
CREATE TABLE region (
	id_region INTEGER PRIMARY KEY,
	name TEXT NOT NULL UNIQUE,
	supported INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE datarate (
	id_datarate INTEGER PRIMARY KEY,
	id_region INTEGER NOT NULL REFERENCES region (id_region) ON DELETE CASCADE,
	dr INTEGER NOT NULL,
	up_down INTEGER NOT NULL DEFAULT 3,
	sf INTEGER NOT NULL DEFAULT 0,
	bw INTEGER NOT NULL DEFAULT 0,
	type TEXT NOT NULL DEFAULT 'LORA',
	bit_rate INTEGER NOT NULL DEFAULT 0,
	pl_size_m_rec INTEGER NOT NULL DEFAULT 0,
	pl_size_m_nrc INTEGER NOT NULL DEFAULT 0,
	min_snr REAL,
	UNIQUE (id_region, dr)
);

CREATE TABLE datarate_offset (
	id_datarate INTEGER NOT NULL REFERENCES datarate (id_datarate) ON DELETE CASCADE,
	rx1_dr_offset INTEGER NOT NULL,
	id_datarate_at_offset INTEGER NOT NULL REFERENCES datarate (id_datarate) ON DELETE CASCADE,
	PRIMARY KEY (id_datarate, rx1_dr_offset)
);

-- The gateways the network server knows; it adds them itself when they first report.
CREATE TABLE gateway (
	id_gateway INTEGER PRIMARY KEY AUTOINCREMENT,
	mac_address TEXT NOT NULL DEFAULT '',
	name TEXT,
	antenna_gain INTEGER,
	loc_x REAL,
	loc_y REAL,
	altitude REAL
);

-- Device profiles, optionally below a parent profile, and their named downlink values (settables).
CREATE TABLE profile (
	id_profile INTEGER PRIMARY KEY AUTOINCREMENT,
	id_parent INTEGER REFERENCES profile (id_profile) ON DELETE SET NULL,
	name TEXT NOT NULL DEFAULT '',
	class TEXT NOT NULL DEFAULT 'A',
	type TEXT NOT NULL DEFAULT '',
	decoder TEXT NOT NULL DEFAULT '',
	margin_db INTEGER,
	adr_method INTEGER,
	adr_method_force INTEGER,
	dr_max INTEGER,
	dr_min INTEGER,
	dr_req INTEGER,
	tx_power_idx_max INTEGER,
	tx_power_idx_min INTEGER,
	tx_power_idx_req INTEGER,
	nb_trans_req INTEGER,
	enable_channels TEXT,
	rx1_offset INTEGER,
	rx2_data_rate INTEGER,
	rx2_freq REAL,
	rx_window INTEGER,
	mac_version TEXT NOT NULL DEFAULT '1.0.2'
);

CREATE TABLE settable (
	id_settable INTEGER PRIMARY KEY AUTOINCREMENT,
	id_profile INTEGER REFERENCES profile (id_profile) ON DELETE CASCADE,
	name TEXT NOT NULL DEFAULT '',
	port INTEGER,
	prepend TEXT,
	append TEXT,
	default_value TEXT,
	value_length INTEGER
);
CREATE INDEX settable_profile ON settable (id_profile);

-- The end devices. The columns from fcnt_up on are the network server's own: frame counters, link figures, the
-- join nonces and the gateways that heard the device.
CREATE TABLE device (
	id_device INTEGER PRIMARY KEY AUTOINCREMENT,
	id_profile INTEGER NOT NULL REFERENCES profile (id_profile),
	dev_address INTEGER,
	dev_eui TEXT UNIQUE,
	name TEXT NOT NULL DEFAULT '',
	fcnt_down INTEGER NOT NULL DEFAULT 0,
	class TEXT,
	type TEXT,
	decoder TEXT,
	appkey TEXT,
	appskey TEXT,
	nwkskey TEXT,
	margin_db INTEGER,
	adr_method INTEGER,
	adr_method_force INTEGER,
	dr_max INTEGER,
	dr_min INTEGER,
	dr_req INTEGER,
	tx_power_idx_max INTEGER,
	tx_power_idx_min INTEGER,
	tx_power_idx_req INTEGER,
	nb_trans_req INTEGER,
	enable_channels TEXT,
	rx1_offset INTEGER,
	rx2_data_rate INTEGER,
	rx2_freq REAL,
	rx_window INTEGER,
	fcnt_up INTEGER NOT NULL DEFAULT 0,
	fcnt_up_last_timestamp TEXT,
	fcnt_down_last_timestamp TEXT,
	fcnt_up_at_last_adr INTEGER,
	dl_battery INTEGER,
	dl_snr REAL,
	dl_pkt_loss INTEGER,
	dl_pkt_loss_timestamp TEXT,
	ul_dr TEXT,
	ul_snr REAL,
	ul_rssi INTEGER,
	ul_pkt_loss REAL,
	dev_nonce TEXT,
	app_nonce INTEGER NOT NULL DEFAULT 0,
	gws TEXT
);
CREATE INDEX device_profile ON device (id_profile);

-- EU 863-870 MHz: data rates 0 to 5 are LoRa at 125 kHz with spreading factors 12 to 7, 6 is LoRa SF7 at 250 kHz
-- and 7 is FSK at 50 kbit/s; the minimum SNR is the demodulation floor of the spreading factor.
INSERT INTO region (id_region, name, supported) VALUES (1, 'EU868', 1);
INSERT INTO datarate (id_datarate, id_region, dr, up_down, sf, bw, type, bit_rate, pl_size_m_rec, pl_size_m_nrc, min_snr)
	VALUES
	(1, 1, 0, 3, 12, 125, 'LORA', 250, 59, 59, -20.0),
	(2, 1, 1, 3, 11, 125, 'LORA', 440, 59, 59, -17.5),
	(3, 1, 2, 3, 10, 125, 'LORA', 980, 59, 59, -15.0),
	(4, 1, 3, 3, 9, 125, 'LORA', 1760, 123, 123, -12.5),
	(5, 1, 4, 3, 8, 125, 'LORA', 3125, 230, 250, -10.0),
	(6, 1, 5, 3, 7, 125, 'LORA', 5470, 230, 250, -7.5),
	(7, 1, 6, 3, 7, 250, 'LORA', 11000, 230, 250, -7.5),
	(8, 1, 7, 3, 0, 0, 'FSK', 50000, 230, 250, NULL);
-- The RX1 window answers offsets 0 to 5 lower, never below data rate 0.
INSERT INTO datarate_offset (id_datarate, rx1_dr_offset, id_datarate_at_offset)
	SELECT d.id_datarate, o.offset, (SELECT a.id_datarate FROM datarate a WHERE a.id_region = d.id_region
		AND a.dr = MAX(d.dr - o.offset, 0))
	FROM datarate d, (SELECT 0 AS offset UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4
		UNION ALL SELECT 5) o
	ORDER BY d.id_datarate, o.offset;
