//
// LineFileConfiguration.h
//
// The base of the models of the board's line-oriented configuration files.
//

#ifndef ZT_TovakWeb_LineFileConfiguration_INCLUDED
#define ZT_TovakWeb_LineFileConfiguration_INCLUDED

#include <Poco/Util/AbstractConfiguration.h>

#include <istream>
#include <map>
#include <ostream>
#include <string>

namespace ZT {
namespace TovakWeb {

class FileTransaction;

class LineFileConfiguration: public Poco::Util::AbstractConfiguration
	/// A Linux text file as a configuration: a key map (key name to value) and, for a file that is
	/// written back, a line map (line key "001", "002", ... to key name) that keeps the file's
	/// order and its comments. Blank lines and the white space around each line are not kept.
	///
	/// save() rewrites the file whole and atomically; it refuses to write a model whose file
	/// existed but could not be read, since that would replace the file by nearly nothing. The
	/// caller holds SystemFiles::lock() from the load to the save.
{
public:
	typedef Poco::AutoPtr<LineFileConfiguration> Ptr;
	typedef std::map<std::string, std::string> Map;

	void load(const std::string& path);
		/// Replaces the content with the file's.

	void load(std::istream& in);
		/// Replaces the content with the stream's.

	void save() const;
		/// Writes the model to its own file. A missing file is not created
		/// (Poco::FileNotFoundException); a file that could not be read at construction is not
		/// written (Poco::FileAccessDeniedException); a failed write throws the file layer's
		/// exception and leaves the file as it was.

	void save(const std::string& path) const;
		/// Writes the model to another file, creating it.

	void addTo(FileTransaction& transaction) const;
		/// Adds the model's file with its new content to the transaction, so that it is written
		/// together with other files; refuses as save() does.

	virtual void save(std::ostream& out) const;
		/// Writes the entries in line order, in the member's form.

	Map::const_iterator begin() const;
		/// The first record of the line map (of the key map for a read-only member).

	Map::const_iterator end() const;

	static std::string lineKey(int entry);
		/// The entry number with at least three digits: 001, 042, 1000.

protected:
	LineFileConfiguration(const char* source, bool editable, int firstEntry, bool throwOnBadStream);
		/// source is the member's name in log entries; an editable member keeps a line map.

	~LineFileConfiguration();

	void openDefault(const std::string& path);
		/// What a default constructor does: logs a missing (3036) or unreadable (3035) file and
		/// otherwise loads it.

	void openPath(const std::string& path);
		/// What the constructor from a path does.

	virtual void parseLine(std::istream& in, int entry) = 0;
		/// Reads one entry.

	virtual void writeEntry(std::ostream& out, const std::string& keyName, const std::string& value) const;
		/// Writes one line: a comment as its value, another entry as its key name, "=" and value.

	static bool skipWhiteSpace(std::istream& in, char& first);
		/// Reads past ASCII white space; false at the end of the stream, else the first other
		/// character is in first (and taken from the stream).

	static std::string readRestOfLine(std::istream& in);
		/// The characters up to the next line feed, which is taken and not kept.

	void record(int entry, const std::string& keyName, const std::string& value);
		/// Sets the key and, for an editable member, the entry's line record.

	std::string lineKeyAfter(const std::string& previous) const;
		/// A free line key that sorts right after the line key previous and before the line that
		/// follows it ("003" < "003a" < "003aa" < "004"); previous empty gives one in front of the
		/// first line. A member that adds a line to the file records it under this key.

	bool hasLine(const std::string& keyName) const;
		/// Whether a line of the file is written with the key's value.

	bool getRaw(const std::string& key, std::string& value) const override;
	void setRaw(const std::string& key, const std::string& value) override;
	void enumerate(const std::string& key, Keys& range) const override;
	void removeRaw(const std::string& key) override;

	int _counter;
	bool _noLinks;
		/// The file is shell that the board's scripts source: a symbolic link in its place is
		/// refused, not written through.
	std::string _path;
	Map _keys;
	Map _lines;
	std::string _section;

private:
	const char* _source;
	bool _editable;
	int _firstEntry;
	bool _throwOnBadStream;
	bool _unreadable;
};

} } // namespace ZT::TovakWeb

#endif // ZT_TovakWeb_LineFileConfiguration_INCLUDED
