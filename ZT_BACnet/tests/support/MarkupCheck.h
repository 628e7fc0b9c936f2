#pragma once

#include <gtest/gtest.h>

#include <string>

namespace ZT {
namespace Test {

/// Checks documents with tools that no one here wrote: jq for JSON, xmllint for XML. Each call writes the
/// document into a temporary file and runs the tool on it with a time limit.

/// Success when `jq -e .` accepts the text as JSON; the failure carries jq's message and the text.
::testing::AssertionResult isWellFormedJson(const std::string& text);

/// Success when `xmllint --noout` accepts the text as XML; the failure carries xmllint's message and the text.
::testing::AssertionResult isWellFormedXml(const std::string& text);

/// The raw text jq's filter gives for the JSON document (`jq -j filter`), or "<jq failed>".
std::string jqText(const std::string& json, const std::string& filter);

/// The text of the XPath string expression for the XML document (`xmllint --xpath`), or "<xmllint failed>".
std::string xpathText(const std::string& xml, const std::string& expression);

} // namespace Test
} // namespace ZT
