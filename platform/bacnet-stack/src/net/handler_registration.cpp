//
// handler_registration.cpp
//
// The service handlers a device server registers, in one place for every server of this layer.
//

#include <bacnet-stack/net/handlers.h>

#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/cov_task.h>

// A server calls this during its setup and supplies just the two time synchronisation handlers;
// the rest are the shared ones of this layer. A service added to the layer has to be entered here
// to reach its handler.
void handler_register_device_services(unconfirmed_function time_sync, unconfirmed_function utc_time_sync)
{
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_WHO_IS, handler_who_is_unicast, 0);
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_WHO_HAS, handler_who_has, 0);
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_I_AM, handler_i_am_add, 0);
	// Takes the confirmed services without a handler of their own, so the requester gets a Reject
	// instead of waiting for its timeout.
	apdu_set_unrecognized_service_handler_handler(handler_unrecognized_service, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_READ_PROPERTY, handler_read_property, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_READ_PROP_MULTIPLE, handler_read_property_multiple, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_WRITE_PROPERTY, handler_write_property, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_READ_RANGE, handler_read_range, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_REINITIALIZE_DEVICE, handler_reinitialize_device, 0);
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_UTC_TIME_SYNCHRONIZATION, utc_time_sync, 0);
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_TIME_SYNCHRONIZATION, time_sync, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_SUBSCRIBE_COV, handler_cov_subscribe, 0);
	apdu_set_confirmed_handler(SERVICE_CONFIRMED_DEVICE_COMMUNICATION_CONTROL, handler_device_communication_control, 0);
	apdu_set_unconfirmed_handler(SERVICE_UNCONFIRMED_PRIVATE_TRANSFER, handler_unconfirmed_private_transfer, 0);
	// Prepares the state behind handler_cov_subscribe, so it must have run before the first
	// subscription is processed.
	handler_cov_init();
}
