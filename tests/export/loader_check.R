# Reads an export file with R's read.delim as its codebook describes it, and checks every value
# of every column against the codebook's type and allowed values.
#
#     Rscript loader_check.R CODEBOOK EXPORT
#
# Prints what loader_check.py prints: one line per column, "NAME<TAB>SUMMARY" (the sum of a
# number or code column, the number of filled values of a text or date column), then
# "rows<TAB>N". Stops with the first value that breaks the codebook.
args <- commandArgs(trailingOnly = TRUE)
fail <- function(...) {
  message(...)
  quit(status = 1)
}
asText <- function(path, sep, quote, encoding) {
  read.delim(path, sep = sep, quote = quote, header = TRUE, colClasses = "character",
             check.names = FALSE, na.strings = character(0), fileEncoding = encoding,
             comment.char = "", strip.white = FALSE, blank.lines.skip = FALSE, fill = FALSE)
}
book <- asText(args[1], "\t", "", "UTF-8")
if (ncol(book) != 10 || names(book)[1] != "KOLONNE") fail("codebook header")
# By position: KOLONNE GRUPPE ETIKET TYPE VÆRDIER ENHED FORMAT TEGNSÆT LINJESKIFT NORMSÆT
column <- book[[1]]; type <- book[[4]]; values <- book[[5]]; unit <- book[[6]]
format <- book[[7]][1]; encoding <- book[[8]][1]
if (any(book[[9]] != "CR LF")) fail("line ends")
csv <- startsWith(format, "CSV")
data <- if (csv) {
  asText(args[2], ",", "\"", if (startsWith(encoding, "UTF-8")) "UTF-8" else "CP1252")
} else {
  d <- asText(args[2], "\t", "", if (startsWith(encoding, "UTF-8")) "UTF-8" else "CP1252")
  # Every field is followed by a tab: the last column is empty and unnamed.
  if (names(d)[ncol(d)] != "" && !all(d[[ncol(d)]] == "")) fail("no trailing tab")
  d[, -ncol(d), drop = FALSE]
}
if (!identical(names(data), column)) fail("header differs from the codebook's columns")
for (i in seq_along(column)) {
  v <- data[[i]]
  if (type[i] == "heltal") {
    if (!all(grepl("^-?[0-9]+$", v))) fail(column[i], ": not a whole number")
    n <- as.numeric(v)
    m <- regmatches(values[i], regexec("^(-?[0-9]+) til (-?[0-9]+)$", values[i]))[[1]]
    if (length(m) == 3 && any(n < as.numeric(m[2]) | n > as.numeric(m[3])))
      fail(column[i], ": outside ", values[i])
    total <- sum(n)
  } else if (type[i] == "kode") {
    codes <- sub(" = .*$", "", strsplit(values[i], "; ", fixed = TRUE)[[1]])
    if (!all(v %in% codes)) fail(column[i], ": a value is not one of ", values[i])
    total <- sum(as.numeric(v))
  } else if (type[i] == "dato") {
    filled <- v != ""
    if (any(!filled) && !startsWith(values[i], "tom = ")) fail(column[i], ": empty date")
    if (unit[i] != "DD-MM-\u00c5\u00c5\u00c5\u00c5") fail(column[i], ": date form ", unit[i])
    d <- as.Date(v[filled], format = "%d-%m-%Y")
    if (any(is.na(d)) || !all(grepl("^[0-9]{2}-[0-9]{2}-[0-9]{4}$", v[filled])))
      fail(column[i], ": not a date DD-MM-YYYY")
    total <- sum(filled)
  } else if (type[i] == "tekst") {
    total <- sum(v != "")
  } else {
    fail(column[i], ": unknown type ", type[i])
  }
  cat(column[i], "\t", format(total, scientific = FALSE), "\n", sep = "")
}
cat("rows\t", nrow(data), "\n", sep = "")
