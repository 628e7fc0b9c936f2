//
// DatabaseLoRaWAN.cpp
//
// The reads of the LoRaWAN network server's radio tables.
//

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "WS/BACnetWS/Db/DatabaseSupport.h"

#include "WS/BACnetWS/System/TovakSystemServiceLoRaWANRadio.h"

#include <Poco/Data/RecordSet.h>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using namespace DatabaseSupport;

namespace
{
	/// Every row of the query as a record set, handed to each in order; a NULL reads as an empty variant.
	template <class Each>
	bool readTable(const char* sql, Each&& each, const char* file, int line)
	{
		// The place comes from the caller's __FILE__ and __LINE__, because taken here it would be
		// the same for every table.
		return guarded(file, line, [&]
		{
			const SessionPtr session = loraWanSession();
			Poco::Data::Statement select(*session);
			select << sql;
			select.execute();
			Poco::Data::RecordSet rows(select);
			// On an empty table moveFirst returns false, so each is not called at all.
			for (bool more = rows.moveFirst(); more; more = rows.moveNext())
				each(rows);
		});
	}

	/// The column as T, or fallback when it is NULL.
	template <class T>
	T valueOr(Poco::Data::RecordSet& rows, std::size_t column, T fallback)
	{
		// Columns count from 0 in the order of the SELECT list. T follows from the fallback, so
		// the type of the property decides the conversion, and convert throws if the value does
		// not fit it.
		const Poco::Dynamic::Var value = rows.value(column);
		return value.isEmpty() ? fallback : value.convert<T>();
	}
}

bool Database::getAllTovakSystemServiceLoRaWANDatarates(std::vector<TovakSystemServiceLoRaWANDatarate>& rows)
{
	return readTable("SELECT id_datarate, id_region, dr, up_down, sf, bw, type, bit_rate, pl_size_m_rec, pl_size_m_nrc,"
		" min_snr FROM datarate", [&](Poco::Data::RecordSet& record)
	{
		// A fresh node for each row makes the fallbacks below its own defaults; a shared one would
		// carry the previous row's value into a NULL column.
		TovakSystemServiceLoRaWANDatarate node;
		TovakSystemServiceLoRaWANDatarate::Properties& p = node.properties;
		// The indexes 0 to 10 follow the SELECT list, so a column added in the middle shifts all
		// those after it.
		p.idDatarate = valueOr(record, 0, p.idDatarate);
		p.idRegion = valueOr(record, 1, p.idRegion);
		p.dr = valueOr(record, 2, p.dr);
		p.upDown = valueOr(record, 3, p.upDown);
		p.sf = valueOr(record, 4, p.sf);
		p.bw = valueOr(record, 5, p.bw);
		p.type = valueOr(record, 6, p.type);
		p.bitRate = valueOr(record, 7, p.bitRate);
		p.plSizeMRec = valueOr(record, 8, p.plSizeMRec);
		p.plSizeMNrc = valueOr(record, 9, p.plSizeMNrc);
		if (!record.value(10).isEmpty())
			p.minSnr = record.value(10).convert<double>();
		// Rows are appended and the vector is not cleared first. Those added before a failure stay
		// in it.
		rows.push_back(node);
	}, __FILE__, __LINE__);
}

bool Database::getAllTovakSystemServiceLoRaWANDatarateOffsets(std::vector<TovakSystemServiceLoRaWANDatarateOffset>& rows)
{
	return readTable("SELECT id_datarate, rx1_dr_offset, id_datarate_at_offset FROM datarate_offset",
		[&](Poco::Data::RecordSet& record)
	{
		TovakSystemServiceLoRaWANDatarateOffset node;
		TovakSystemServiceLoRaWANDatarateOffset::Properties& p = node.properties;
		// Here a NULL id also leaves the default in place, and the row is still added.
		p.idDatarate = valueOr(record, 0, p.idDatarate);
		p.rx1DrOffset = valueOr(record, 1, p.rx1DrOffset);
		p.idDatarateAtOffset = valueOr(record, 2, p.idDatarateAtOffset);
		rows.push_back(node);
	}, __FILE__, __LINE__);
}

bool Database::getAllTovakSystemServiceLoRaWANRegions(std::vector<TovakSystemServiceLoRaWANRegion>& rows)
{
	return readTable("SELECT id_region, name, supported FROM region", [&](Poco::Data::RecordSet& record)
	{
		TovakSystemServiceLoRaWANRegion node;
		TovakSystemServiceLoRaWANRegion::Properties& p = node.properties;
		p.idRegion = valueOr(record, 0, p.idRegion);
		p.name = valueOr(record, 1, p.name);
		p.supported = valueOr(record, 2, p.supported);
		rows.push_back(node);
	}, __FILE__, __LINE__);
}

} } } // namespace ZT::TovakWeb::BACnetWS
