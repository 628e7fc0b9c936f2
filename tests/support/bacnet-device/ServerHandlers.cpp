//
// ServerHandlers.cpp
//

#include "ServerHandlers.h"

// First: handlers.h names the character-string record without including it.
#include <bacnet-stack/strings.h>

#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/cov_task.h>
#include <bacnet-stack/net/handlers.h>

namespace BACnetStackNetTest
{

// Fills the stack's handler tables, which the stack consults when a request comes in. The
// property, object and COV handlers bound here then call back by name into the test device table.
// Confirmed services without an entry go to the unrecognized-service handler. Device objects
// record the supported services at the moment they are built, so call this before
// TestDeviceTable::reset when a test reads Protocol_Services_Supported; a later call leaves the
// stored bit string as it was.
void registerServerHandlers()
{
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_WHO_IS, handler_who_is_unicast, 0);
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_WHO_HAS, handler_who_has, 0);
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_I_AM, handler_i_am_add, 0);
	apdu_set_unrecognized_service_handler_handler(handler_unrecognized_service, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_READ_PROPERTY, handler_read_property, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_READ_PROP_MULTIPLE, handler_read_property_multiple, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_WRITE_PROPERTY, handler_write_property, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_READ_RANGE, handler_read_range, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_REINITIALIZE_DEVICE, handler_reinitialize_device, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_SUBSCRIBE_COV, handler_cov_subscribe, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_DEVICE_COMMUNICATION_CONTROL, handler_device_communication_control, 0);
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_PRIVATE_TRANSFER, handler_unconfirmed_private_transfer, 0);
	handler_cov_init();
}

} // namespace BACnetStackNetTest
