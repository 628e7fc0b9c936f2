//
// Names.h
//
// Table and column names of the tables that only the web library knows.
//

#ifndef ZT_TovakWeb_Entity_Names_INCLUDED
#define ZT_TovakWeb_Entity_Names_INCLUDED

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Supplies the strings that row classes return from getTableName() and point to from their column
// lists. The constants are only declared here, so each one needs exactly one definition in a
// source file. Column lists keep addresses rather than copies, which works because these objects
// have static storage. The order of declarations carries no meaning: a column's index comes from
// its place in the row class's own list.
class Names
	/// The names of the tk_, lg_ and rp_ tables and of the LoRaWAN network server's tables that the web
	/// service writes, with their columns: one constant per name, named after its text in upper case. A
	/// column name that several tables share is one constant. The row classes' column lists point to
	/// these constants.
{
public:
	// Tables.
	static const std::string TK_HTTP;
	static const std::string TK_AUTH_INT;
	static const std::string TK_AUTH_EXT;
	static const std::string TK_AUTH_GENERAL;
	static const std::string TK_AUTH_GROUP_UUID;
	static const std::string TK_MODULE;
	static const std::string TK_STARTUP_MODULE;
	static const std::string TK_SERVICE;
	// The log tables refer to each other by key: a definition row carries ID_LG_LOG_SYSTEM, and a
	// parameter row carries ID_LG_LOG.
	static const std::string LG_LOG_SYSTEM;
	static const std::string LG_LOG_DEF;
	static const std::string LG_LOG;
	static const std::string LG_LOG_PARAM;
	static const std::string RP_REPORT;
	static const std::string RP_REPORT_ROW;
	static const std::string RP_REPORT_COLUMN;
	static const std::string RP_REPORT_LOOKUP;
	static const std::string GATEWAY;
	static const std::string DEVICE;
	static const std::string PROFILE;
	static const std::string SETTABLE;

	// Columns.
	static const std::string ID_TK_HTTP;
	static const std::string USE_HTTP;
	static const std::string HTTP_PORT;
	static const std::string USE_HTTPS;
	static const std::string HTTPS_PORT;
	static const std::string SSL_PRIVATE_KEY_FILE;
	static const std::string SSL_CERTIFICATE_FILE;
	static const std::string CERTIFICATE_CASE;
	// Key columns are named "id_" plus the table name. RowWrapper's lookup of references relies on
	// this: it builds the key column from the table name alone, so a referenced table whose key is
	// spelt otherwise could not be checked.
	static const std::string ID_TK_AUTH_INT;
	static const std::string ACTIVE;
	static const std::string USER;
	static const std::string PASS;
	static const std::string ID;
	static const std::string SECRET;
	static const std::string DURATION;
	static const std::string ID_TK_AUTH_EXT;
	static const std::string PRI_URI;
	static const std::string PRI_CERT;
	static const std::string PRI_PUB_KEY;
	static const std::string SEC_URI;
	static const std::string SEC_CERT;
	static const std::string SEC_PUB_KEY;
	static const std::string ID_TK_AUTH_GENERAL;
	static const std::string DEV_UUID;
	static const std::string ID_TK_AUTH_GROUP_UUID;
	static const std::string GROUP_UUID;
	static const std::string ID_TK_MODULE;
	static const std::string NAME;
	// Shared by tables that place it differently: it is index 5 in LgLogDef but 6 in LgLogSystem.
	// An index from one row class must therefore not be used on a row of another, even for the
	// same name.
	static const std::string DESCRIPTION;
	static const std::string ID_TK_STARTUP_MODULE;
	static const std::string ID_DV_CONTROLLER;
	static const std::string ID_TK_SERVICE;
	static const std::string TAG;
	static const std::string TYPE;
	static const std::string CONFIG_FILE;
	static const std::string LOG_CMD;
	static const std::string INSTALL_CMD;
	static const std::string SERVICE_NAME;
	static const std::string CRON_SCHEDULE;
	static const std::string CRON_CMD;
	static const std::string RC_CMD;
	static const std::string RC_ORDER;
	static const std::string START_CMD;
	static const std::string STOP_CMD;
	static const std::string RESTART_CMD;
	static const std::string STATUS_CMD;
	static const std::string ENABLE_CMD;
	static const std::string DISABLE_CMD;
	// Plays two parts: it is the row's own key at index 0 of LgLogSystem, and at index 1 of
	// LgLogDef it names the log system that the definition belongs to.
	static const std::string ID_LG_LOG_SYSTEM;
	// Shown by LgLogSystem with a link to the log systems, so a parent of 3 links to the system
	// with key 3.
	static const std::string ID_PARENT_LOG_SYSTEM;
	static const std::string MIN_PRIORITY;
	static const std::string MAX_LOGS;
	static const std::string ROTATION;
	static const std::string ID_LG_LOG_DEF;
	// Not interchangeable with MIN_PRIORITY: this one belongs to a single log definition, the
	// other to a log system, where it can be written.
	static const std::string PRIORITY;
	static const std::string TEXT;
	static const std::string SHORTCUT;
	// LgLogParam holds this at index 0 as the first half of its row name; PARAM_NR is the second
	// half.
	static const std::string ID_LG_LOG;
	static const std::string TS;
	static const std::string PARAM_NR;
	// LgLogParam uses this column as the display name of its rows too.
	static const std::string VALUE;
	static const std::string ID_RP_REPORT;
	static const std::string KEY_IDENTIFIER;
	static const std::string STYLE;
	static const std::string INCLUDE_UNITS;
	static const std::string ID_RP_REPORT_ROW;
	static const std::string SORT_ORDER;
	static const std::string ID_RP_REPORT_COLUMN;
	static const std::string ID_RP_REPORT_LOOKUP;
	static const std::string LAST_TS;
	static const std::string LAST_VALUE;
	// The key rule holds for tables without a prefix as well: gateway gives id_gateway.
	static const std::string ID_GATEWAY;
	static const std::string MAC_ADDRESS;
	static const std::string ANTENNA_GAIN;
	static const std::string LOC_X;
	static const std::string LOC_Y;
	static const std::string ALTITUDE;
	static const std::string ID_DEVICE;
	static const std::string ID_PROFILE;
	static const std::string DEV_ADDRESS;
	static const std::string DEV_EUI;
	// A LoRaWAN frame counter can use 32 unsigned bits, so 3000000000 is possible and does not fit
	// a signed int. READ_UNSIGNED_GROUPED stores such a value as a 64-bit integer to keep it from
	// turning negative.
	static const std::string FCNT_DOWN;
	static const std::string CLASS;
	static const std::string DECODER;
	static const std::string APPKEY;
	static const std::string APPSKEY;
	static const std::string NWKSKEY;
	static const std::string MARGIN_DB;
	static const std::string ADR_METHOD;
	static const std::string ADR_METHOD_FORCE;
	static const std::string DR_MAX;
	static const std::string DR_MIN;
	static const std::string DR_REQ;
	static const std::string TX_POWER_IDX_MAX;
	static const std::string TX_POWER_IDX_MIN;
	static const std::string TX_POWER_IDX_REQ;
	static const std::string NB_TRANS_REQ;
	static const std::string ENABLE_CHANNELS;
	static const std::string RX1_OFFSET;
	static const std::string RX2_DATA_RATE;
	static const std::string RX2_FREQ;
	static const std::string RX_WINDOW;
	static const std::string FCNT_UP;
	static const std::string FCNT_UP_LAST_TIMESTAMP;
	static const std::string FCNT_DOWN_LAST_TIMESTAMP;
	static const std::string FCNT_UP_AT_LAST_ADR;
	static const std::string DL_BATTERY;
	static const std::string DL_SNR;
	static const std::string DL_PKT_LOSS;
	static const std::string DL_PKT_LOSS_TIMESTAMP;
	static const std::string UL_DR;
	static const std::string UL_SNR;
	static const std::string UL_RSSI;
	static const std::string UL_PKT_LOSS;
	static const std::string DEV_NONCE;
	static const std::string APP_NONCE;
	static const std::string GWS;
	// Separate from ID_PARENT_LOG_SYSTEM, since the two texts differ; a row class must point to
	// the one that its table spells.
	static const std::string ID_PARENT;
	static const std::string MAC_VERSION;
	static const std::string ID_SETTABLE;
	static const std::string PORT;
	static const std::string PREPEND;
	static const std::string APPEND;
	static const std::string DEFAULT_VALUE;
	// A further column needs a declaration here, its definition, and an entry and an index in the
	// row class that uses it.
	static const std::string VALUE_LENGTH;
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_Names_INCLUDED
