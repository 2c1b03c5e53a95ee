# Spellings of the release date ZOLC_RELEASE_DATE (YYYY-MM-DD, which the man
# pages carry as it stands):
#   ZOLC_RELEASE_RFC2822  "Tue, 22 Dec 2026 00:00:00 +0000" (Debian changelog)
if(NOT ZOLC_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "ZOLC_RELEASE_DATE '${ZOLC_RELEASE_DATE}' is not YYYY-MM-DD")
endif()
math(EXPR zolc_year "${CMAKE_MATCH_1}")
math(EXPR zolc_month "${CMAKE_MATCH_2}")
math(EXPR zolc_day "${CMAKE_MATCH_3}")
if(zolc_month LESS 1 OR zolc_month GREATER 12 OR zolc_day LESS 1 OR zolc_day GREATER 31)
  message(FATAL_ERROR "ZOLC_RELEASE_DATE '${ZOLC_RELEASE_DATE}' is not a date")
endif()
set(zolc_month_names January February March April May June July August September October November December)
math(EXPR zolc_month_index "${zolc_month} - 1")
list(GET zolc_month_names ${zolc_month_index} zolc_month_name)
string(SUBSTRING "${zolc_month_name}" 0 3 zolc_month_short)

# Day of the week by Zeller's congruence (0 = Saturday); January and February
# count as months 13 and 14 of the year before.
set(zolc_zeller_month ${zolc_month})
set(zolc_zeller_year ${zolc_year})
if(zolc_month LESS 3)
  math(EXPR zolc_zeller_month "${zolc_month} + 12")
  math(EXPR zolc_zeller_year "${zolc_year} - 1")
endif()
math(EXPR zolc_weekday
  "(${zolc_day} + (13 * (${zolc_zeller_month} + 1)) / 5 + ${zolc_zeller_year} + ${zolc_zeller_year} / 4 - ${zolc_zeller_year} / 100 + ${zolc_zeller_year} / 400) % 7")
set(zolc_weekday_names Sat Sun Mon Tue Wed Thu Fri)
list(GET zolc_weekday_names ${zolc_weekday} zolc_weekday_name)
string(SUBSTRING "0${zolc_day}" 0 -1 zolc_day_text)
string(LENGTH "${zolc_day_text}" zolc_day_length)
math(EXPR zolc_day_start "${zolc_day_length} - 2")
string(SUBSTRING "${zolc_day_text}" ${zolc_day_start} 2 zolc_day_text)
set(ZOLC_RELEASE_RFC2822 "${zolc_weekday_name}, ${zolc_day_text} ${zolc_month_short} ${zolc_year} 00:00:00 +0000")
