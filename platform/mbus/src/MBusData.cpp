#include <mbus/mbus-protocol.h>

#include <cstring>

int mbus_frame_data_parse(mbus_frame*, mbus_frame_data* data) { if (data) std::memset(data, 0, sizeof *data); return -1; }
void mbus_data_record_free(mbus_data_record* record) { while (record) { mbus_data_record* next = record->next; delete record; record = next; } }
char* mbus_decode_manufacturer(unsigned char, unsigned char, char* text) { text[0] = 0; return text; }
const char* mbus_data_variable_medium_lookup(unsigned char) { return "Reserved"; }
long long mbus_data_bcd_decode(const unsigned char*, std::size_t) { return 0; }
char* mbus_data_variable_secondary_address(const mbus_data_variable_header*, char* text) { text[0] = 0; return text; }
const char* mbus_data_record_function(const mbus_data_record*) { return ""; }
long mbus_data_record_storage_number(const mbus_data_record*) { return 0; }
long mbus_data_record_tariff(const mbus_data_record*) { return 0; }
int mbus_data_record_device(const mbus_data_record*) { return 0; }
int mbus_data_record_unit(const mbus_data_record*, char* text, std::size_t size) { if (!size) return -1; text[0] = 0; return 0; }
int mbus_data_record_value(const mbus_data_record*, char* text, std::size_t size) { if (!size) return -1; text[0] = 0; return 0; }
const char* mbus_data_product_name(const mbus_data_variable_header*) { return ""; }
