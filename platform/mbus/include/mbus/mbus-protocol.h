//
// mbus-protocol.h
//
// Wired M-Bus telegrams (EN 13757-2 link layer, EN 13757-3 application layer) without any line: frames with
// their encoding and decoding, the variable data structure with its data records, the texts of record values,
// units, media and manufacturers, and the XML text of a chain of telegrams.
//
// Plain records, compiled as C++. Frames, records and XML texts are owned by whoever the function that made
// them hands them to; nothing here keeps state, so every function runs on any thread.
//

#ifndef MBus_mbus_protocol_INCLUDED
#define MBus_mbus_protocol_INCLUDED

#include <cstddef>
#include <cstdint>

/// Frame kinds of mbus_frame::type and mbus_frame_new(). A frame of kind ANY is an empty frame to receive
/// into: mbus_recv_frame() or mbus_parse() set the kind they find.
#define MBUS_FRAME_TYPE_ANY 0
#define MBUS_FRAME_TYPE_ACK 1
#define MBUS_FRAME_TYPE_SHORT 2
#define MBUS_FRAME_TYPE_CONTROL 3
#define MBUS_FRAME_TYPE_LONG 4

/// Start, stop and acknowledge octets of the link layer.
#define MBUS_FRAME_ACK_START 0xE5
#define MBUS_FRAME_SHORT_START 0x10
#define MBUS_FRAME_LONG_START 0x68
#define MBUS_FRAME_STOP 0x16

/// Most user-data octets of a long frame (the length field counts C, A and CI as well, up to 255).
#define MBUS_FRAME_DATA_LENGTH 252
/// Size of the largest frame on the line: 68 L L 68 C A CI, 252 octets of data, checksum, 16.
#define MBUS_FRAME_MAX_SIZE 261

/// Control fields (master to slave: SND_NKE, SND_UD, REQ_UD1, REQ_UD2; slave to master: RSP_UD) and the
/// frame-count bit and its valid flag of the requests.
#define MBUS_CONTROL_MASK_SND_NKE 0x40
#define MBUS_CONTROL_MASK_SND_UD 0x53
#define MBUS_CONTROL_MASK_REQ_UD1 0x5A
#define MBUS_CONTROL_MASK_REQ_UD2 0x5B
#define MBUS_CONTROL_MASK_RSP_UD 0x08
#define MBUS_CONTROL_MASK_FCB 0x20
#define MBUS_CONTROL_MASK_FCV 0x10

/// Control information fields: data send (master to slave, mode 1), selection of a slave by its secondary
/// address, application reset, and the answers of a slave: error report, variable data structure (mode 1:
/// least significant octet first, and mode 2), fixed data structure.
#define MBUS_CONTROL_INFO_DATA_SEND 0x51
#define MBUS_CONTROL_INFO_SELECT_SLAVE 0x52
#define MBUS_CONTROL_INFO_APPLICATION_RESET 0x50
#define MBUS_CONTROL_INFO_RESP_ERROR 0x70
#define MBUS_CONTROL_INFO_RESP_VARIABLE 0x72
#define MBUS_CONTROL_INFO_RESP_VARIABLE_MSB 0x76
#define MBUS_CONTROL_INFO_RESP_FIXED 0x73
#define MBUS_CONTROL_INFO_RESP_FIXED_MSB 0x77

/// Addresses: 0 unconfigured, 1-250 slaves, 253 the slave selected by its secondary address (network layer),
/// 254 every slave with a reply (test), 255 every slave without a reply.
#define MBUS_ADDRESS_NETWORK_LAYER 253
#define MBUS_ADDRESS_BROADCAST_REPLY 254
#define MBUS_ADDRESS_BROADCAST_NOREPLY 255

/// Kinds of mbus_frame_data::type.
#define MBUS_DATA_TYPE_FIXED 1
#define MBUS_DATA_TYPE_VARIABLE 2
#define MBUS_DATA_TYPE_ERROR 3

/// Special data-information fields: manufacturer-specific data to the end of the telegram, the same with more
/// records following in the next telegram, and an idle filler.
#define MBUS_DIB_DIF_MANUFACTURER_SPECIFIC 0x0F
#define MBUS_DIB_DIF_MORE_RECORDS_FOLLOW 0x1F
#define MBUS_DIB_DIF_IDLE_FILLER 0x2F

/// Most extension octets of one record's data-information and value-information blocks (EN 13757-3).
#define MBUS_DIFE_MAX 10
#define MBUS_VIFE_MAX 10
/// Longest plain-text unit of a record (VIF 0x7C), without its terminating zero.
#define MBUS_PLAIN_TEXT_MAX 255

/// One telegram on the line; a frame may head a chain of follow-up telegrams of the same answer through next.
/// The length, start, checksum and stop octets are filled by mbus_frame_pack() and mbus_parse(); a sender sets
/// type, control, address, control_information and data.
struct mbus_frame
{
    unsigned char start1;               ///< 0xE5, 0x10 or 0x68.
    unsigned char length1;              ///< Long and control frames: C, A, CI and data octets.
    unsigned char length2;              ///< The same, repeated.
    unsigned char start2;               ///< 0x68 of long and control frames.
    unsigned char control;              ///< The C field.
    unsigned char address;              ///< The A field.
    unsigned char control_information;  ///< The CI field of long and control frames.
    unsigned char checksum;             ///< Sum modulo 256 of C, A, CI and data.
    unsigned char stop;                 ///< 0x16.
    unsigned char data[MBUS_FRAME_DATA_LENGTH];  ///< User data of a long frame.
    std::size_t data_size;              ///< Number of user-data octets.
    int type;                           ///< MBUS_FRAME_TYPE_*.
    mbus_frame* next;                   ///< The next telegram of a chain, owned by this frame; null at the end.
};

/// One data record of a variable data structure: its data-information block, value-information block and data.
/// Records of one telegram are a list through next, in telegram order.
struct mbus_data_record
{
    unsigned char dif;                          ///< Data-information field.
    unsigned char dife[MBUS_DIFE_MAX];          ///< Its extensions.
    std::size_t ndife;
    unsigned char vif;                          ///< Value-information field (0 when the DIF carries no VIF:
                                                ///< the idle filler and the manufacturer-specific tail).
    unsigned char vife[MBUS_VIFE_MAX];          ///< Its extensions (for VIF 0xFB and 0xFD the first is the code
                                                ///< in that extension table).
    std::size_t nvife;
    char custom_vif[MBUS_PLAIN_TEXT_MAX + 1];   ///< Unit text of a plain-text VIF (0x7C/0xFC), in reading order.
    unsigned char data[MBUS_FRAME_DATA_LENGTH]; ///< The data field, as on the line (least significant first).
    std::size_t data_len;
    unsigned char lvar;                         ///< The length octet of a variable-length data field (DIF data
                                                ///< field 0xD), which tells how data reads.
    mbus_data_record* next;
};

/// The fixed header of a variable data structure (CI 0x72), as on the line.
struct mbus_data_variable_header
{
    unsigned char id_bcd[4];        ///< Identification number, 8 BCD digits, least significant octet first.
    unsigned char manufacturer[2];  ///< Manufacturer code, least significant octet first.
    unsigned char version;
    unsigned char medium;
    unsigned char access_no;
    unsigned char status;
    unsigned char signature[2];
};

/// A variable data structure: the header, the records and what follows a 0x0F/0x1F DIF.
struct mbus_data_variable
{
    mbus_data_variable_header header;
    mbus_data_record* record;            ///< The records, owned; free with mbus_data_record_free().
    std::size_t nrecords;
    unsigned char mfr_data[MBUS_FRAME_DATA_LENGTH];  ///< Manufacturer-specific octets after DIF 0x0F or 0x1F.
    std::size_t mfr_data_len;
    unsigned char more_records_follow;   ///< 1 when the telegram ends with DIF 0x1F: the slave has more records.
};

/// The application data of one telegram, as mbus_frame_data_parse() leaves it.
struct mbus_frame_data
{
    int type;                       ///< MBUS_DATA_TYPE_VARIABLE or MBUS_DATA_TYPE_ERROR.
    int error;                      ///< The slave's error code of an error report (CI 0x70), else 0.
    mbus_data_variable data_var;    ///< With MBUS_DATA_TYPE_VARIABLE.
};

/// A new empty frame of that kind (MBUS_FRAME_TYPE_*), with its start octets set; null when out of memory or for
/// an unknown kind. Free with mbus_frame_free().
mbus_frame* mbus_frame_new(int type);

/// Frees the frame and every follow-up telegram of its chain; 0, or -1 for a null frame.
int mbus_frame_free(mbus_frame* frame);

/// Encodes the frame into data (at most size octets) with its start octets, lengths, checksum and stop octet, as
/// it travels on the line. Returns the number of octets, or -1 when the frame's kind or data size is invalid or
/// the room is too small.
int mbus_frame_pack(mbus_frame* frame, unsigned char* data, std::size_t size);

/// Decodes one frame from the first len octets of data. Returns 0 when a complete, valid frame was read (its
/// length is then mbus_frame_size()), the number of octets still missing (at least 1) when data holds the
/// beginning of a frame, or -1 when data cannot begin a valid frame (wrong start or stop octet, lengths that
/// differ, wrong checksum).
int mbus_parse(mbus_frame* frame, const unsigned char* data, std::size_t len);

/// Number of octets of the frame on the line.
std::size_t mbus_frame_size(const mbus_frame* frame);

/// Parses the application data of a long frame (CI 0x72: variable data structure; CI 0x70: error report) into
/// data. Returns 0, or -1 for another frame or CI, or a structure that ends within a record; data then holds
/// no records. The records belong to the caller: mbus_data_record_free(data->data_var.record).
int mbus_frame_data_parse(mbus_frame* frame, mbus_frame_data* data);

/// Frees a list of records (the record and everything after it through next).
void mbus_data_record_free(mbus_data_record* record);

/// The three letters of a manufacturer code (two octets, least significant first) into text (room for 4).
/// Returns text.
char* mbus_decode_manufacturer(unsigned char byte1, unsigned char byte2, char* text);

/// The name of a medium code of the fixed header ("Water", "Heat: Outlet", ...; "Reserved" for codes without one).
const char* mbus_data_variable_medium_lookup(unsigned char medium);

/// The identification number of a header as a number (its 8 BCD digits).
long long mbus_data_bcd_decode(const unsigned char* bcd, std::size_t len);

/// The 16-character secondary address of a variable data header: 8 digits of identification number, then
/// manufacturer, version and medium as 4, 2 and 2 hexadecimal digits (upper case), into text (room for 17).
char* mbus_data_variable_secondary_address(const mbus_data_variable_header* header, char* text);

/// The function of a record ("Instantaneous value", "Maximum value", "Minimum value", "Value during error state",
/// "Manufacturer specific", "More records follow", ...).
const char* mbus_data_record_function(const mbus_data_record* record);

/// Storage number, tariff and sub-unit of a record from its DIF and DIFEs.
long mbus_data_record_storage_number(const mbus_data_record* record);
long mbus_data_record_tariff(const mbus_data_record* record);
int mbus_data_record_device(const mbus_data_record* record);

/// The quantity and unit of a record from its VIF and VIFEs, for example "Volume (1e-3 m^3)", into text (at most
/// size octets, terminated). Returns the length of the text, or -1 when size is 0.
int mbus_data_record_unit(const mbus_data_record* record, char* text, std::size_t size);

/// The value of a record as text, into text (at most size octets, terminated): integers and BCD numbers in
/// decimal (BCD with a leading F nibble negative; a BCD field holding other non-decimal nibbles in hexadecimal),
/// reals in the shortest decimal form, dates of type G as "YYYY-MM-DD", date and time of type F as
/// "YYYY-MM-DDTHH:MM:00", variable-length ASCII as its text, other octets in hexadecimal. The value is not
/// multiplied by the unit's power of ten. Returns the length of the text, or -1 when size is 0.
int mbus_data_record_value(const mbus_data_record* record, char* text, std::size_t size);

/// The XML text of a chain of telegrams (one RSP_UD and its follow-ups), newly allocated with malloc (free it
/// with free()), or null when a telegram of the chain is not a variable data structure that parses. The document element "MBusData" holds one
/// "SlaveInformation" (Id, Manufacturer, Version, ProductName, Medium, AccessNumber, Status, Signature) from the
/// first telegram and then one "DataRecord" (attribute id, counting on across the chain; Function,
/// StorageNumber, Tariff, Device, Unit, Value) per record of every telegram, in telegram order.
char* mbus_frame_xml(mbus_frame* frame);

/// The product name of a meter from the product-name table (data/product-names.txt: manufacturer letters,
/// version and medium in upper-case hexadecimal or *), or an empty text when the table has none. The text
/// stays valid until the next call on the same thread.
const char* mbus_data_product_name(const mbus_data_variable_header* header);

#endif // MBus_mbus_protocol_INCLUDED
