//
// DvPort.cpp
//

#include "ZT_Peripherals/Entity/DvPort.h"

#include "Entity/Names.h"

namespace ZT {
namespace Peripherals {
namespace Entity {

// Maps a port row and handles saving ports that refer to other ports. References may hold
// temporary keys below -1, which are replaced by real keys as inserts report them. Saving one port
// resolves what is known so far and points the rest at the port itself; saving a whole map then
// completes references to ports that were stored later.
const std::vector<const std::string*> DvPort::_colNames{
	&Names::ID_DV_PORT,
	&Names::ID_DV_DEVICE,
	&Names::ID_DV_PROPERTY,
	&Names::ID_DV_PORT_PARENT,
	&Names::ID_DV_PORT_SET,
	&Names::NAME,
	&Names::ENABLED};
const int DvPort::_COL_ID_DV_PORT = 0;
const int DvPort::_COL_ID_DV_DEVICE = 1;
const int DvPort::_COL_ID_DV_PROPERTY = 2;
const int DvPort::_COL_ID_DV_PORT_PARENT = 3;
const int DvPort::_COL_ID_DV_PORT_SET = 4;
const int DvPort::_COL_NAME = 5;
const int DvPort::_COL_ENABLED = 6;
// Only these two columns can name another port, so both save routines go through this list.
const int DvPort::REFERENCE_COLUMNS[2] = {_COL_ID_DV_PORT_PARENT, _COL_ID_DV_PORT_SET};

DvPort::DvPort(bool isNew):
	Dv(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

DvPort::~DvPort() = default;

const std::string& DvPort::getTableName() const
{
	return Names::DV_PORT;
}

const std::vector<const std::string*>& DvPort::getColNames() const
{
	return _colNames;
}

// Aliases a, b and c stand for port, device and bus; sqlJoin and the link column in
// DvDevice::retrieveDvPorts depend on them.
std::string DvPort::sqlFrom() const
{
	return Names::DV_PORT + " a," + Names::DV_DEVICE + " b," + Names::DV_BUS + " c";
}

std::string DvPort::sqlJoin() const
{
	return "a." + Names::ID_DV_DEVICE + "=b." + Names::ID_DV_DEVICE + " AND b." + Names::ID_DV_BUS + "=c."
		+ Names::ID_DV_BUS;
}

// Only values below -1 are looked up. If the list maps -5 to 42, then -5 gives 42, while -7, -1
// and 10 come back unchanged.
int DvPort::resolveReference(int reference, const std::vector<ZT::Utility::Data::DataAutoIncrement>* keys)
{
	if (reference < -1 && keys)
	{
		for (const ZT::Utility::Data::DataAutoIncrement& key : *keys)
		{
			if (key.temporaryKey == reference)
				return key.assignedKey;
		}
	}
	return reference;
}

// Example: parent -5 is known as 42 and set is 0. The row is inserted with parent 42 and set -1;
// if it receives key 50, a second update changes set to 50.
int DvPort::updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys)
{
	// Both references are read before anything changes, so that an empty one writes nothing.
	const int references[] = {vars[static_cast<std::size_t>(REFERENCE_COLUMNS[0])].convert<int>(),
		vars[static_cast<std::size_t>(REFERENCE_COLUMNS[1])].convert<int>()};
	bool selfReference[] = {false, false};
	for (std::size_t i = 0; i < 2; ++i)
	{
		const int resolved = resolveReference(references[i], keys);
		if (resolved != references[i])
			setVar(REFERENCE_COLUMNS[i], resolved, true);
		else if (resolved == 0 || resolved < -1)
		{
			// The port's own key is known only after its insert.
			setVar(REFERENCE_COLUMNS[i], -1, true);
			selfReference[i] = true;
		}
	}

	const int result = server.update(*this, keys);
	if (selfReference[0] || selfReference[1])
	{
		for (std::size_t i = 0; i < 2; ++i)
		{
			if (selfReference[i])
				setVar(REFERENCE_COLUMNS[i], getPK(), true);
		}
		// The row already has its key, so no key list is passed, and this write is left out of the
		// returned count.
		server.update(*this, nullptr);
	}
	return result;
}

int DvPort::updateAll(std::map<int, DvPort>* ports,
	ZT::Utility::Data::EntityServer& server,
	std::vector<ZT::Utility::Data::DataAutoIncrement>* keys)
{
	if (!ports)
		return 0;
	std::vector<ZT::Utility::Data::DataAutoIncrement> inserted;
	// Without a list from the caller a local one collects the keys, so ports in the map can still
	// find each other.
	std::vector<ZT::Utility::Data::DataAutoIncrement>* pInserted = keys ? keys : &inserted;

	// A port written before the port its temporary key names cannot take that port's key yet: such
	// references are noted first and completed once every port of the map is stored.
	struct ForwardReference
	{
		// Pointers to map entries stay valid here since nothing is erased from the map.
		DvPort* pPort;
		int column;
		int temporaryKey;
	};
	std::vector<ForwardReference> forward;
	for (auto& entry : *ports)
	{
		for (const int column : REFERENCE_COLUMNS)
		{
			// Collected before saving, because the save overwrites the temporary keys in these
			// columns.
			const Poco::Nullable<int> reference = entry.second.getNullableVar<int>(column);
			if (!reference.isNull() && reference.value() < -1)
				forward.push_back({&entry.second, column, reference.value()});
		}
	}

	int result = 0;
	for (auto& entry : *ports)
		result += entry.second.updateAll(server, pInserted);

	for (const ForwardReference& reference : forward)
	{
		const int key = resolveReference(reference.temporaryKey, pInserted);
		// The key is still unknown, so the port keeps the reference to itself that its own save
		// stored.
		if (key == reference.temporaryKey)
			continue;
		DvPort& port = *reference.pPort;
		port.setVar(reference.column, key, true);
		server.update(port, nullptr);
	}
	return result;
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
