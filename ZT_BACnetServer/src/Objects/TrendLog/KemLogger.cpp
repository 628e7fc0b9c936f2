//
// KemLogger.cpp
//
// The references of a trend log in bn_tl_instance_reference and their parsed copies.
//

#include "ZT_BACnetServer/Objects/TrendLog/KemLogger.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>

using namespace Poco::Data::Keywords;

namespace ZT {
namespace BACnet {
namespace Server {
namespace TrendLog {

namespace
{
	// Keeps the references of one trend log as database rows, with parsed copies in _references in
	// the same order. A change reads the stored rows, checks and parses the new text, calls
	// descCreateTrendLog() through createTrendLog(), and then writes the rows and copies. Slot,
	// sort value and vector position are used as the same number, counted from 0, so the sort
	// values must stay without gaps.
	const unsigned int MESSAGE_WITHOUT_DEFINITION = 4294967295u;
	const unsigned int LOG_REFERENCE_UNPARSABLE = 1509;
	const unsigned int LOG_SINGLE_REFERENCE_EXCEEDED = 1511;
	const int TAG_REFERENCES = 88;
	const int LAST_SORT = 2147483647;
}

KemLogger::KemLogger(std::uint32_t databaseId, bool single):
	_databaseId(databaseId),
	_single(single),
	_recordSize(0)
{
}

KemLogger::~KemLogger() = default;

const std::vector<ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference>& KemLogger::getReferences() const
{
	return _references;
}

bool KemLogger::isSingle() const
{
	return _single;
}

ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference KemLogger::parseReference(const std::string& text)
{
	ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference reference;
	if (!reference.setString(text))
	{
		throw Poco::InvalidArgumentException(
			ZT::Utility::Message2(MESSAGE_WITHOUT_DEFINITION, text, 51, 0, 0, 132).exMsg(), LOG_REFERENCE_UNPARSABLE);
	}
	return reference;
}

bool KemLogger::setDeviceObjectPropertyReferences(const std::vector<std::string>& texts)
{
	std::vector<std::string> stored;
	const int rows = dbGetDevObjPropReferences(stored);
	// A log without rows counts as changed, so that it passes through createTrendLog() once. The
	// trend log's init() takes a returned true as the order to purge its buffer.
	const bool changed = rows == 0 || stored != texts;
	// The row count is tested as well as the new list, and before anything is written, because a
	// single log may neither receive nor already hold two references.
	if (_single && (texts.size() >= 2 || rows >= 2))
	{
		throw Poco::InvalidArgumentException(ZT::Utility::Message2(MESSAGE_WITHOUT_DEFINITION, _databaseId, rows,
			static_cast<int>(texts.size()), getTimeSeriesName()).exMsg(), LOG_SINGLE_REFERENCE_EXCEEDED);
	}
	// Every text must parse before the stored ones are replaced.
	std::vector<ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference> parsed;
	for (const std::string& text: texts)
		parsed.push_back(parseReference(text));
	if (changed)
		createTrendLog(&texts);
	// After a restart the rows can equal the texts while the copies are still empty; they are then
	// filled without touching the database.
	if (changed || _references.empty())
		_references = parsed;
	setLogRecordSize(_recordSize);
	return changed;
}

int KemLogger::setDeviceObjectPropertyReference(std::uint32_t slot, const std::string& text, ZT::BACnet::DataError& error)
{
	std::vector<std::string> stored;
	const std::uint32_t rows = static_cast<std::uint32_t>(dbGetDevObjPropReferences(stored));
	// A slot equal to the row count appends, and a higher one would leave a gap in the sort
	// values: with 2 rows, slot 2 appends and slot 3 is refused.
	if (!_single && slot > rows)
	{
		error.setError(ERROR_CLASS_PROPERTY, ERROR_CODE_INVALID_ARRAY_INDEX);
		return REFERENCE_REFUSED;
	}
	if (_single && slot != 0)
	{
		error.setError(ERROR_CLASS_PROPERTY, ERROR_CODE_PROPERTY_IS_NOT_AN_ARRAY);
		return REFERENCE_REFUSED;
	}
	const ZT::BACnet::DataType::BACnetDeviceObjectPropertyReference reference = parseReference(text);
	// The parsed copies mirror the stored rows before one of them is replaced.
	if (_references.size() != stored.size())
	{
		_references.clear();
		for (const std::string& storedText: stored)
			_references.push_back(parseReference(storedText));
	}
	int result;
	if (slot == rows)
	{
		// The null list makes createTrendLog() call descCreateTrendLog() but skip rewriting the
		// rows, since a single row is written here.
		createTrendLog(nullptr);
		dbInsertDevObjPropReference(static_cast<int>(slot), text);
		_references.push_back(reference);
		result = REFERENCE_APPENDED;
	}
	else if (stored[slot] == text)
	{
		result = REFERENCE_UNCHANGED;
	}
	else
	{
		createTrendLog(nullptr);
		dbUpdateDevObjPropReference(static_cast<int>(slot), text);
		_references[slot] = reference;
		result = REFERENCE_REPLACED;
	}
	setLogRecordSize(_recordSize);
	return result;
}

void KemLogger::createTrendLog(const std::vector<std::string>* texts)
{
	if (!descCreateTrendLog() || !texts)
		return;
	// The range from 0 to the largest int covers every sort value this class assigns, so the new
	// list starts again at 0 without meeting old rows.
	dbDeleteDevObjPropReferences(0, LAST_SORT);
	dbInsertDevObjPropReferences(*texts, 0);
}

int KemLogger::dbGetDevObjPropReferences(std::vector<std::string>& texts) const
{
	texts.clear();
	Poco::UInt32 id = _databaseId;
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	select << "SELECT dev_obj_property_ref FROM bn_tl_instance_reference WHERE id_bn_device_object=? ORDER BY sort",
		into(texts), use(id), now;
	return static_cast<int>(texts.size());
}

void KemLogger::dbInsertDevObjPropReferences(const std::vector<std::string>& texts, int firstSort)
{
	if (texts.size() < 2)
	{
		if (!texts.empty())
			dbInsertDevObjPropReference(firstSort, texts.front());
		return;
	}
	ZT::Utility::Data::pDB->begin(nullptr, TAG_REFERENCES);
	try
	{
		int sort = firstSort;
		for (const std::string& text: texts)
			dbInsertDevObjPropReference(sort++, text);
	}
	catch (...)
	{
		// The begin above needs its commit on the failure path too, otherwise the session would be
		// left with an unmatched begin.
		ZT::Utility::Data::pDB->commit(0, TAG_REFERENCES, false);
		throw;
	}
	ZT::Utility::Data::pDB->commit(0, TAG_REFERENCES, false);
}

void KemLogger::dbInsertDevObjPropReference(int sort, const std::string& text)
{
	Poco::UInt32 id = _databaseId;
	// Poco binds the arguments of use() by reference; these locals live until now has executed the
	// statement.
	std::string value(text);
	Poco::Data::Statement insert(*ZT::Utility::Data::pDB);
	insert << "INSERT INTO bn_tl_instance_reference (id_bn_device_object,sort,dev_obj_property_ref) VALUES (?,?,?)",
		use(id), use(sort), use(value), now;
}

void KemLogger::dbUpdateDevObjPropReference(int sort, const std::string& text)
{
	Poco::UInt32 id = _databaseId;
	std::string value(text);
	Poco::Data::Statement update(*ZT::Utility::Data::pDB);
	update << "UPDATE bn_tl_instance_reference SET dev_obj_property_ref=? WHERE id_bn_device_object=? AND sort=?",
		use(value), use(id), use(sort), now;
}

void KemLogger::dbDeleteDevObjPropReferences(int firstSort, int lastSort)
{
	Poco::UInt32 id = _databaseId;
	Poco::Data::Statement erase(*ZT::Utility::Data::pDB);
	erase << "DELETE FROM bn_tl_instance_reference WHERE id_bn_device_object=? AND sort >=? AND sort<=?",
		use(id), use(firstSort), use(lastSort), now;
}

void KemLogger::dbDeleteDevObjPropReference(int sort)
{
	dbDeleteDevObjPropReferences(sort, sort);
}

} } } } // namespace ZT::BACnet::Server::TrendLog
