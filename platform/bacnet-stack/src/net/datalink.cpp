//
// datalink.cpp
//

#include <bacnet-stack/net/datalink.h>

#include <arpa/inet.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/bip.h>
#include <cerrno>
#include <cstdlib>

namespace
{

// The variable as a whole number from min to max; false (value untouched) when unset or not such a number.
bool numberFromEnvironment(const char* name, long min, long max, long& value)
{
	const char* text = std::getenv(name);
	if (!text || !*text)
		return false;
	char* end = nullptr;
	errno = 0;
	const long number = std::strtol(text, &end, 10);
	if (errno != 0 || *end != '\0' || number < min || number > max)
		return false;
	value = number;
	return true;
}

} // namespace

bool dlenv_init(void)
{
	long value = 0;
	if (numberFromEnvironment("BACNET_APDU_TIMEOUT", 1, 65535, value))
		apdu_timeout_set(static_cast<uint16_t>(value));
	if (numberFromEnvironment("BACNET_APDU_RETRIES", 0, 255, value))
		apdu_retries_set(static_cast<uint8_t>(value));
	if (numberFromEnvironment("BACNET_IP_PORT", 1, 65535, value))
		bip_set_port(htons(static_cast<uint16_t>(value)));
	return bip_init(std::getenv("BACNET_IFACE"));
}

void dlenv_maintenance_timer(uint16_t)
{
}
