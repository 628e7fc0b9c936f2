//
// names.cpp
//
// The name tables of names.h, built by the preprocessor from the data files in names/*.def. The data files list
// their entries in rising number order (checked at compile time), so a number is found by binary search; a name
// is found by a scan, which for tables of a few hundred short texts costs microseconds.
//

#include <bacnet-stack/names.h>
#include <cstddef>

namespace {

/// One standard name and its number.
struct NameEntry
{
	unsigned number;
	const char* name;
};

/// True when the entries are in strictly rising number order: binary search relies on it, and it rules out a
/// number listed twice.
template <std::size_t N>
constexpr bool risingNumbers(const NameEntry (&entries)[N])
{
	for (std::size_t i = 1; i < N; ++i)
	{
		if (entries[i - 1].number >= entries[i].number)
			return false;
	}
	return true;
}

/// Compares two texts without regard to ASCII letter case (standard names are plain ASCII; the comparison
/// must not depend on the process locale).
bool equalIgnoringCase(const char* left, const char* right)
{
	for (;; ++left, ++right)
	{
		char a = *left;
		char b = *right;
		if (a >= 'A' && a <= 'Z')
			a = static_cast<char>(a - 'A' + 'a');
		if (b >= 'A' && b <= 'Z')
			b = static_cast<char>(b - 'A' + 'a');
		if (a != b)
			return false;
		if (a == '\0')
			return true;
	}
}

/// A read-only view of one enumeration's names.
class NameTable
{
public:
	template <std::size_t N>
	constexpr NameTable(const NameEntry (&entries)[N]) : _entries(entries), _count(N)
	{
	}

	/// The name of number, or BACNET_TEXT_RESERVED when the enumeration has none.
	const char* name(unsigned number) const
	{
		std::size_t low = 0;
		std::size_t high = _count;
		while (low < high)
		{
			const std::size_t middle = low + (high - low) / 2;
			if (_entries[middle].number < number)
				low = middle + 1;
			else
				high = middle;
		}
		if (low < _count && _entries[low].number == number)
			return _entries[low].name;
		return BACNET_TEXT_RESERVED;
	}

	/// Looks up the number of a name; false, and number untouched, when the enumeration has no such name.
	bool find(const char* name, unsigned* number) const
	{
		if (name == nullptr)
			return false;
		for (std::size_t i = 0; i < _count; ++i)
		{
			if (equalIgnoringCase(_entries[i].name, name))
			{
				if (number != nullptr)
					*number = _entries[i].number;
				return true;
			}
		}
		return false;
	}

private:
	const NameEntry* _entries;
	std::size_t _count;
};

#define BACNET_NAME(symbol, number, text) {number, text},

constexpr NameEntry objectTypeEntries[] = {
#include <bacnet-stack/names/object_type.def>
};
constexpr NameEntry propertyEntries[] = {
#include <bacnet-stack/names/property_id.def>
};
constexpr NameEntry applicationTagEntries[] = {
#include <bacnet-stack/names/application_tag.def>
};
constexpr NameEntry errorClassEntries[] = {
#include <bacnet-stack/names/error_class.def>
};
constexpr NameEntry errorCodeEntries[] = {
#include <bacnet-stack/names/error_code.def>
};
constexpr NameEntry abortReasonEntries[] = {
#include <bacnet-stack/names/abort_reason.def>
};
constexpr NameEntry rejectReasonEntries[] = {
#include <bacnet-stack/names/reject_reason.def>
};
constexpr NameEntry engineeringUnitEntries[] = {
#include <bacnet-stack/names/engineering_units.def>
};
constexpr NameEntry eventStateEntries[] = {
#include <bacnet-stack/names/event_state.def>
};
constexpr NameEntry reliabilityEntries[] = {
#include <bacnet-stack/names/reliability.def>
};
constexpr NameEntry segmentationEntries[] = {
#include <bacnet-stack/names/segmentation.def>
};
constexpr NameEntry deviceStatusEntries[] = {
#include <bacnet-stack/names/device_status.def>
};
constexpr NameEntry polarityEntries[] = {
#include <bacnet-stack/names/polarity.def>
};
constexpr NameEntry binaryPvEntries[] = {
#include <bacnet-stack/names/binary_pv.def>
};
constexpr NameEntry statusFlagEntries[] = {
#include <bacnet-stack/names/status_flags.def>
};
constexpr NameEntry logStatusEntries[] = {
#include <bacnet-stack/names/log_status.def>
};
constexpr NameEntry confirmedServiceEntries[] = {
#include <bacnet-stack/names/confirmed_service.def>
};
constexpr NameEntry unconfirmedServiceEntries[] = {
#include <bacnet-stack/names/unconfirmed_service.def>
};
constexpr NameEntry servicesSupportedEntries[] = {
#include <bacnet-stack/names/services_supported.def>
};

constexpr NameEntry loggingTypeEntries[] = {
#include <bacnet-stack/names/logging_type.def>
};
constexpr NameEntry notifyTypeEntries[] = {
#include <bacnet-stack/names/notify_type.def>
};
constexpr NameEntry eventTransitionBitsEntries[] = {
#include <bacnet-stack/names/event_transition_bits.def>
};
constexpr NameEntry limitEnableEntries[] = {
#include <bacnet-stack/names/limit_enable.def>
};
constexpr NameEntry restartReasonEntries[] = {
#include <bacnet-stack/names/restart_reason.def>
};
constexpr NameEntry nodeTypeEntries[] = {
#include <bacnet-stack/names/node_type.def>
};
constexpr NameEntry programStateEntries[] = {
#include <bacnet-stack/names/program_state.def>
};
constexpr NameEntry programRequestEntries[] = {
#include <bacnet-stack/names/program_request.def>
};
constexpr NameEntry programErrorEntries[] = {
#include <bacnet-stack/names/program_error.def>
};
constexpr NameEntry backupStateEntries[] = {
#include <bacnet-stack/names/backup_state.def>
};
constexpr NameEntry reinitializedStateEntries[] = {
#include <bacnet-stack/names/reinitialized_state.def>
};
constexpr NameEntry communicationEnableDisableEntries[] = {
#include <bacnet-stack/names/communication_enable_disable.def>
};

#undef BACNET_NAME

} // namespace

// The name and index functions of one table; prefix is the part of the function names between bactext_ and
// _name / _index.
#define BACNET_TEXT_FUNCTIONS(prefix, entries) \
	static_assert(risingNumbers(entries), #entries " must be listed in rising number order"); \
	const char* bactext_##prefix##_name(unsigned index) \
	{ \
		return NameTable(entries).name(index); \
	} \
	bool bactext_##prefix##_index(const char* search_name, unsigned* found_index) \
	{ \
		return NameTable(entries).find(search_name, found_index); \
	}

BACNET_TEXT_FUNCTIONS(object_type, objectTypeEntries)
BACNET_TEXT_FUNCTIONS(property, propertyEntries)
BACNET_TEXT_FUNCTIONS(application_tag, applicationTagEntries)
BACNET_TEXT_FUNCTIONS(error_class, errorClassEntries)
BACNET_TEXT_FUNCTIONS(error_code, errorCodeEntries)
BACNET_TEXT_FUNCTIONS(abort_reason, abortReasonEntries)
BACNET_TEXT_FUNCTIONS(reject_reason, rejectReasonEntries)
BACNET_TEXT_FUNCTIONS(engineering_unit, engineeringUnitEntries)
BACNET_TEXT_FUNCTIONS(event_state, eventStateEntries)
BACNET_TEXT_FUNCTIONS(reliability, reliabilityEntries)
BACNET_TEXT_FUNCTIONS(segmentation, segmentationEntries)
BACNET_TEXT_FUNCTIONS(device_status, deviceStatusEntries)
BACNET_TEXT_FUNCTIONS(binary_polarity, polarityEntries)
BACNET_TEXT_FUNCTIONS(binary_present_value, binaryPvEntries)
BACNET_TEXT_FUNCTIONS(status_flag, statusFlagEntries)
BACNET_TEXT_FUNCTIONS(log_status, logStatusEntries)
BACNET_TEXT_FUNCTIONS(confirmed_service, confirmedServiceEntries)
BACNET_TEXT_FUNCTIONS(unconfirmed_service, unconfirmedServiceEntries)
BACNET_TEXT_FUNCTIONS(services_supported, servicesSupportedEntries)
BACNET_TEXT_FUNCTIONS(logging_type, loggingTypeEntries)
BACNET_TEXT_FUNCTIONS(notify_type, notifyTypeEntries)
BACNET_TEXT_FUNCTIONS(event_transition_bits, eventTransitionBitsEntries)
BACNET_TEXT_FUNCTIONS(limit_enable, limitEnableEntries)
BACNET_TEXT_FUNCTIONS(restart_reason, restartReasonEntries)
BACNET_TEXT_FUNCTIONS(node_type, nodeTypeEntries)
BACNET_TEXT_FUNCTIONS(program_state, programStateEntries)
BACNET_TEXT_FUNCTIONS(program_request, programRequestEntries)
BACNET_TEXT_FUNCTIONS(program_error, programErrorEntries)
BACNET_TEXT_FUNCTIONS(backup_state, backupStateEntries)
BACNET_TEXT_FUNCTIONS(reinitialized_state, reinitializedStateEntries)
BACNET_TEXT_FUNCTIONS(communication_enable_disable, communicationEnableDisableEntries)

int bactext_property_id(const char* search_name)
{
	unsigned found = 0;
	if (!bactext_property_index(search_name, &found))
		return -1;
	return static_cast<int>(found);
}
